/*
 * Checks how programs coming from a control are named, saved and recorded. receivePrograms pulls
 * them one at a time from a source, picks a file name from the profile and the program, writes
 * into the target directory and tells the UI about the file. Its report holds the files and the
 * error that ended the run, if there was one. The tests compare that report with the directory
 * and, where the options name a history, with the recorded transfer.
 */
#include "machine/ReceiveEngine.h"

#include "machine/FolderChannel.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"
#include "system/SystemCalls.h"
#include "system/TransferHistory.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

namespace vorpel {
namespace {

using test::TempTree;

// A control that punches out the programs it is given, then ends with an error or cleanly.
class ScriptedSource : public ReceiveSource {
public:
    std::deque<ReceivedProgram> programs;
    ChannelStatus endWith;

    ChannelStatus next(std::optional<ReceivedProgram>& program) override
    {
        // An empty program together with no error is how a clean end is told, so a leftover from
        // the call before must be cleared first.
        program.reset();
        if (programs.empty())
            return endWith;
        program = std::move(programs.front());
        programs.pop_front();
        return std::nullopt;
    }
};

class CountingUi : public ReceiveUi {
public:
    std::vector<ReceivedFile> done;
    void fileDone(const ReceivedFile& file) override { done.push_back(file); }
};

ReceivedProgram punched(std::string hint, std::string bytes, bool complete = true)
{
    return ReceivedProgram{std::move(hint), "serial:/dev/ttyS0", std::move(bytes), complete};
}

MachineProfile byONumber()
{
    MachineProfile profile;
    profile.name = "MC5";
    profile.names = ProgramNaming::ONumber;
    profile.extension = ".NC";
    return profile;
}

// Hashes with the sha256sum command, so that the recorded hash is checked by something other than
// the code under test. The output begins with 64 hex digits, and the file name after them isn't
// read. If the command fails to run, the result is empty and the comparison fails.
std::string sha256sumOf(const std::string& path)
{
    FILE* pipe = ::popen(("sha256sum '" + path + "'").c_str(), "r");
    if (!pipe)
        return {};
    char digest[65] = {};
    const std::size_t got = std::fread(digest, 1, 64, pipe);
    ::pclose(pipe);
    return std::string(digest, got);
}

TEST(ReceivedName, comesFromTheONumbersDigitsOrAPlainNameOnly)
{
    MachineProfile asIs;
    asIs.names = ProgramNaming::AsIs;
    const MachineProfile onumber = byONumber();
    struct Case {
        const char* name;
        const MachineProfile& profile;
        std::string hint;
        std::string bytes;
        std::optional<std::string> expected;
    };
    // Under O-number naming the program's number goes before the control's hint, which is the
    // fallback when there is none. A hint with folders is cut down to its last part, job, while a
    // hidden name or one with control bytes gives no name at all.
    const std::vector<Case> cases = {
        {"O-number", onumber, "ignored", "%\nO1234(PART)\nM30\n%\n", "O1234.NC"},
        {"short O-number padded", onumber, "", "%\nO12\nM30\n%\n", "O0012.NC"},
        // What follows the digits never reaches the name.
        {"path after the digits", onumber, "", "%\nO77/../../x\nM30\n%\n", "O0077.NC"},
        {"no O-number: the control's name", onumber, "PART.NC", "%\nG00X0\n%\n", "PART.NC"},
        {"as is", asIs, "O5000.NC", "%\nO1234\n%\n", "O5000.NC"},
        {"a path keeps only its last name", asIs, "../../etc/cron.d/job", "x", "job"},
        {"hidden name", asIs, ".bashrc", "x", std::nullopt},
        {"control bytes", asIs, "A\x1b[2J.NC", "x", std::nullopt},
        {"nothing at all", asIs, "", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(receivedName(c.profile, punched(c.hint, c.bytes)), c.expected);
    }
}

class ReceiveEngineTest : public ::testing::Test {
protected:
    ReceiveEngineTest() : files(DriveMap::defaults(tree.root().string()), sys) { tree.mkdir("in"); }

    std::string in() const { return (tree.root() / "in").string(); }

    ReceiveOptions recorded() const
    {
        ReceiveOptions options;
        options.history = HistoryPlace{(tree.root() / "state/history.sqlite3").string()};
        options.invocation = "vorpel-batch receive MC5 in";
        return options;
    }

    // A history that can't be opened gives an empty list, so it shows up as a wrong count in the
    // test.
    std::vector<TransferRecord> transfers() const
    {
        const auto history = TransferHistory::openForReading(*recorded().history);
        return history ? history->transfers({}, true) : std::vector<TransferRecord>{};
    }

    // Members are built in this order, and files takes both tree and sys in its constructor, so it
    // has to stay below them.
    TempTree tree;
    PosixSystemCalls sys;
    FileNamespace files;
    CountingUi ui;
};

TEST_F(ReceiveEngineTest, aNameTaken_getsTheNextFreeNameAndNothingIsWrittenOver)
{
    tree.write("in/O1000.NC", "the shop's own");
    tree.write("in/o2000.nc", "another, in lower case");
    ScriptedSource source;
    // The second O1000 finds the shop's file and the one just saved as (2), and moves on to (3).
    // O2000 has to give way to o2000.nc because case is ignored when looking for a taken name.
    source.programs = {punched("", "%\nO1000\nM30\n%\n"), punched("", "%\nO1000\nM31\n%\n"),
                       punched("", "%\nO2000\nM30\n%\n"), punched("", "%\nO3000\nM30\n%\n")};

    const ReceiveReport report = receivePrograms(byONumber(), source, files, in(), {}, ui);

    ASSERT_EQ(report.files.size(), 4u);
    std::vector<std::string> saved;
    for (const ReceivedFile& file : report.files) {
        EXPECT_EQ(file.fate, ReceiveFate::Saved);
        saved.push_back(file.savedName);
    }
    EXPECT_EQ(
        saved,
        (std::vector<std::string>{"O1000 (2).NC", "O1000 (3).NC", "O2000 (2).NC", "O3000.NC"}));
    EXPECT_TRUE(report.files[0].renamed);
    EXPECT_NE(report.files[0].message.find("O1000 (2).NC"), std::string::npos);
    EXPECT_FALSE(report.files[3].renamed);
    EXPECT_EQ(tree.read("in/O1000.NC"), "the shop's own");
    EXPECT_EQ(tree.read("in/o2000.nc"), "another, in lower case");
    // M31 occurs in the second program alone, so this shows that the numbers follow the order of
    // arrival.
    EXPECT_EQ(tree.read("in/O1000 (3).NC"), "%\nO1000\nM31\n%\n");
}

TEST_F(ReceiveEngineTest, brokenOffProgram_isKeptAsFailedAndOnlyWholeOnesAreRecorded)
{
    ScriptedSource source;
    source.programs = {punched("", "%\nO1000\nM30\n%\n"), punched("", "%\nO2000\nG01X", false),
                       punched("", "%\nO3000\nM30\n%\n")};
    // Comes after the three programs have been handed over, so it must not cost the files already
    // saved.
    source.endWith = ChannelError{ChannelErrorKind::Timeout, "応答が有りません"};

    const ReceiveReport report = receivePrograms(byONumber(), source, files, in(), recorded(), ui);

    ASSERT_EQ(report.files.size(), 3u);
    EXPECT_EQ(report.files[1].fate, ReceiveFate::Incomplete);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(report.files[1].savedName.rfind("FAILED-", 0), 0u) << report.files[1].savedName;
    EXPECT_EQ(tree.read("in/" + report.files[1].savedName), "%\nO2000\nG01X");
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "in/O2000.NC"));
    ASSERT_TRUE(report.error.has_value());
    EXPECT_EQ(report.error->kind, ChannelErrorKind::Timeout);
    EXPECT_EQ(ui.done.size(), 3u);

    const std::vector<TransferRecord> history = transfers();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].command, "receive");
    EXPECT_EQ(history[0].destinationProgram, "MC5");
    ASSERT_EQ(history[0].files.size(), 2u);
    for (const RecordedFile& file : history[0].files) {
        EXPECT_EQ(file.sourceHost, "serial:/dev/ttyS0");
        EXPECT_EQ(file.sha256, sha256sumOf(file.targetHost)) << file.targetHost;
    }
    // Three files were written but two are recorded, so index 1 is O3000 and not the broken-off
    // O2000.
    EXPECT_EQ(history[0].files[1].targetHost, in() + "/O3000.NC");
}

TEST_F(ReceiveEngineTest, folderChannel_givesEveryProgramOrTheOneNamed)
{
    const auto control = tree.mkdir("control");
    tree.write("control/O0001.NC", "%\nO0001\nM30\n%\n");
    tree.write("control/O0002.NC", "%\nO0002\nM30\n%\n");
    tree.write("control/.partial", "hidden temporary");
    MachineProfile profile;
    profile.name = "SHARE";
    struct Case {
        const char* name;
        std::optional<std::string> only;
        std::vector<std::string> saved;
        std::optional<ChannelErrorKind> error;
    };
    // The wanted name matches in any case, but the file is saved under the control's spelling. The
    // hidden .partial is left out even when no name is asked for.
    const std::vector<Case> cases = {
        {"all", std::nullopt, {"O0001.NC", "O0002.NC"}, std::nullopt},
        {"one, any case", "o0002.nc", {"O0002.NC"}, std::nullopt},
        {"one not there", "O0003.NC", {}, ChannelErrorKind::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case: in a shared one O0002.NC would be taken the second time
        // and the program saved under another name.
        TempTree into;
        FolderChannel channel(sys, control.string());
        ChannelReceiveSource source(channel, c.only);
        CountingUi face;

        const ReceiveReport report =
            receivePrograms(profile, source, files, into.root().string(), {}, face);

        std::vector<std::string> saved;
        for (const ReceivedFile& file : report.files)
            saved.push_back(file.savedName);
        EXPECT_EQ(saved, c.saved);
        // The directory itself is compared too, so a stray file left beside the saved ones would
        // fail the case.
        EXPECT_EQ(test::namesIn(into.root()), c.saved);
        EXPECT_EQ(report.error ? std::optional(report.error->kind) : std::nullopt, c.error);
    }
}

} // namespace
} // namespace vorpel
