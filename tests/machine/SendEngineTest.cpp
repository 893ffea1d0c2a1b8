#include "machine/SendEngine.h"

#include "machine/FolderChannel.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"
#include "system/SystemCalls.h"
#include "system/TransferHistory.h"
#include "tests/support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace vorpel {
namespace {

using test::TempTree;

// A control played by the test: what it holds, and the faults it is told to show.
class ScriptedChannel : public MachineChannel {
public:
    // Name to bytes. Being a sorted map, it lists its names in byte order whatever order they were
    // put in, so tests of sending order look at puts instead.
    std::map<std::string, std::string> held;
    // Counts attempts, not successes: a put that then fails or is stopped has left its name here
    // but nothing in held.
    std::vector<std::string> puts; // the names put, in order
    int opens = 0;
    std::deque<ChannelStatus> openResults;           // the answer of each open after the first
    std::map<std::string, ChannelError> putFailures; // the name's put fails once so
    std::set<std::string> alteredOnGet;              // the control hands back other bytes for these
    bool canList = true;

    std::string destinationOf(std::string_view name) const override
    {
        return "ftp://control/NC/" + std::string(name);
    }
    std::string destination() const override { return "ftp://control/NC"; }
    ChannelStatus open() override
    {
        ++opens;
        // The first open succeeds without using up an answer, so the front of openResults belongs
        // to the second open. Once the queue is empty, further opens succeed too.
        if (opens == 1 || openResults.empty())
            return std::nullopt;
        // Copied out before pop_front destroys the element it came from.
        ChannelStatus answer = openResults.front();
        openResults.pop_front();
        return answer;
    }
    ChannelStatus listNames(std::vector<std::string>& names) override
    {
        if (!canList)
            return ChannelError{ChannelErrorKind::Unsupported, "no listing"};
        // Cleared first, so the caller's vector ends up with exactly the names held, whatever it
        // contained before.
        names.clear();
        for (const auto& [name, bytes] : held)
            names.push_back(name);
        return std::nullopt;
    }
    ChannelStatus put(const std::string& name, std::string_view bytes,
                      const ChannelProgress& progress) override
    {
        puts.push_back(name);
        if (auto failure = putFailures.find(name); failure != putFailures.end()) {
            // The error is copied before the erase, which ends the life of the map entry. Erasing
            // is what makes the fault happen once: a second put of the same name would go through.
            ChannelError error = failure->second;
            putFailures.erase(failure);
            return error;
        }
        // Progress is reported once, with the full size, and before the bytes are stored. A stop
        // answered here therefore leaves held as it was, with any older copy still in place.
        if (progress && !progress(bytes.size()))
            return ChannelError{ChannelErrorKind::Stopped, "stopped"};
        held[name] = std::string(bytes);
        return std::nullopt;
    }
    ChannelStatus get(const std::string& name, std::string& bytes, const ChannelProgress&) override
    {
        auto found = held.find(name);
        if (found == held.end())
            return ChannelError{ChannelErrorKind::NotFound, "missing"};
        bytes = found->second;
        // Only the answer is altered; held keeps the bytes that were put. The send sees a mismatch
        // although the put itself went well.
        if (alteredOnGet.count(name))
            bytes += "M30\r\n";
        return std::nullopt;
    }
    void close() override {}
};

// The face: answers the replace questions from a script and remembers what it was told.
class ScriptedUi : public SendUi {
public:
    std::deque<ReplaceAnswer> answers;
    std::vector<std::string> asked;
    std::vector<PreflightRow> preflight;
    bool preflightShown = false;
    std::vector<SentProgram> done;
    int stopAtProgress = -1; // the progress call (counted from 0) that answers stop
    std::function<void()> afterPreflight; // done once the table is shown, before anything goes

    ReplaceAnswer confirmReplace(const std::string& targetName) override
    {
        asked.push_back(targetName);
        // A question beyond the script is answered No, so the control's copy is kept, and the name
        // still shows in asked, where a test can count it.
        if (answers.empty())
            return ReplaceAnswer::No;
        const ReplaceAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool progress(std::size_t, std::size_t, std::uint64_t, std::uint64_t,
                  const std::string&) override
    {
        // Compares the count before raising it. With 3, calls 0, 1 and 2 go on and the fourth
        // answers stop; the default of -1 matches no call, because the count starts at 0.
        return progressCalls++ != stopAtProgress;
    }
    void preflightDone(const std::vector<PreflightRow>& rows) override
    {
        preflightShown = true;
        // The rows are stored before the hook runs, so a hook may already look at preflight.
        preflight = rows;
        if (afterPreflight)
            afterPreflight();
    }
    void programDone(const SentProgram& program) override { done.push_back(program); }

private:
    // Runs on across the programs of a send and is not reset, so stopAtProgress counts calls from
    // the creation of the face, not from the start of a program.
    int progressCalls = 0;
};

// Gives each test its own temporary tree, with drive C: mapped into it, and one scripted channel
// and face. Tests that loop over cases make a fresh channel and face per case instead, since
// opens, puts, answers and the progress count would otherwise carry over.
class SendEngineTest : public ::testing::Test {
protected:
    SendEngineTest() : files(DriveMap::defaults(tree.root().string()), sys) {}

    // A program file on drive C: (the temporary tree); its listed program path.
    SendSource program(const std::string& name, const std::string& bytes)
    {
        // Writes the file at once. Calling again with the same name puts the given bytes back,
        // which looping tests use to undo what an earlier case did to the file.
        const std::string host = tree.write("src/" + name, bytes).string();
        return SendSource{"C:\\src\\" + name, host};
    }

    // Tests rely on the order: index 1 is B.NC, the program most faults are aimed at, with one
    // program before it and two after. That shows both what had already gone and what happens to
    // the rest.
    std::vector<SendSource> fourPrograms()
    {
        return {program("A.NC", "%\nO0001\nG00X0\nM30\n%\n"),
                program("B.NC", "%\nO0002\nG00X1\nM30\n%\n"),
                program("C.NC", "%\nO0003\nG00X2\nM30\n%\n"),
                program("D.NC", "%\nO0004\nG00X3\nM30\n%\n")};
    }

    // Read-back is on, so a put counts as sent only after the bytes fetched back agree. Returned
    // by value, so a test can change its copy freely.
    static MachineProfile ftpProfile()
    {
        MachineProfile profile;
        profile.name = "MC3";
        profile.channel = MachineChannelKind::Ftp;
        profile.ftp.readBack = true;
        return profile;
    }

    // Only names the place. A send records there when the test sets it in options.history.
    HistoryPlace historyPlace() const
    {
        return HistoryPlace{(tree.root() / "state/history.sqlite3").string()};
    }

    // A history that can't be opened gives an empty list, so expecting no records holds both when
    // no store was made and when the store has nothing in it. Tests that expect records check the
    // count before they index.
    std::vector<TransferRecord> recorded() const
    {
        const auto history = TransferHistory::openForReading(historyPlace());
        if (!history)
            return {};
        return history->transfers({}, true);
    }

    // One entry per reported program, in report order, so comparing with a list of fates also
    // checks how many programs were reported.
    static std::vector<SendFate> fates(const SendReport& report)
    {
        std::vector<SendFate> result;
        for (const SentProgram& program : report.programs)
            result.push_back(program.fate);
        return result;
    }

    // Members are built in the order declared. files is made from the root of tree and from sys,
    // so both must stay above it.
    TempTree tree;
    PosixSystemCalls sys;
    FileNamespace files;
    ScriptedChannel channel;
    ScriptedUi ui;
};

// Two ways to end after the check: a program outside the machine's O number range, and a dry run
// with nothing wrong. In both, the table is shown, the control is not even opened, and no history
// is written.
TEST_F(SendEngineTest, refusedOrDryRun_opensNothingAndSendsNothing)
{
    struct Case {
        const char* name;
        bool dryRun;
        bool outOfRange;
    };
    for (const Case& c : {Case{"refused", false, true}, Case{"dry run", true, false}}) {
        SCOPED_TRACE(c.name);
        ScriptedChannel control;
        ScriptedUi face;
        MachineProfile profile = ftpProfile();
        // O0050 and O0060 lie within 1 to 100; O5000 does not, and it alone refuses the list.
        // IN.NC passes the check but stays unsent with it, so a refusal holds for the whole list.
        profile.oNumbers = ONumberRange{1, 100};
        SendOptions options;
        options.dryRun = c.dryRun;
        options.history = historyPlace();
        const std::vector<SendSource> sources = {
            program("IN.NC", "%\nO0050\nM30\n%\n"),
            program("OUT.NC", c.outOfRange ? "%\nO5000\nM30\n%\n" : "%\nO0060\nM30\n%\n")};

        const SendReport report = sendPrograms(profile, control, files, sources, options, face);

        EXPECT_TRUE(face.preflightShown);
        ASSERT_EQ(face.preflight.size(), 2u);
        EXPECT_EQ(face.preflight[1].verdict,
                  c.outOfRange ? PreflightVerdict::Refused : PreflightVerdict::Ok);
        EXPECT_EQ(report.refused, c.outOfRange);
        EXPECT_EQ(control.opens, 0);
        EXPECT_TRUE(control.puts.empty());
        EXPECT_EQ(fates(report), (std::vector<SendFate>{SendFate::NotSent, SendFate::NotSent}));
        EXPECT_TRUE(recorded().empty());
    }
}

// A source that can't be read is found in the check, before the first put, so the two good
// programs ahead of it in the list stay unsent too.
TEST_F(SendEngineTest, unreadableSource_isRefusedAndNothingIsSent)
{
    std::vector<SendSource> sources = fourPrograms();
    // Only the host path is changed, to a file that was never written; the listed program path
    // still names C.NC.
    sources[2].sourceHost = (tree.root() / "src/GONE.NC").string();

    const SendReport report = sendPrograms(ftpProfile(), channel, files, sources, {}, ui);

    EXPECT_TRUE(report.refused);
    ASSERT_EQ(report.preflight.size(), 4u);
    EXPECT_EQ(report.preflight[2].verdict, PreflightVerdict::Refused);
    EXPECT_TRUE(channel.puts.empty());
}

// The change is made from afterPreflight, between the check and the sending. What counts is the
// bytes, not the act of saving: B.NC saved again with the same text is still sent, while other
// bytes or a missing file fail B.NC alone.
TEST_F(SendEngineTest, programChangedAfterTheCheck_isNotSent_theOthersAre)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& host)> change;
        bool sent;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"saved with other bytes",
         [](const std::string& host) { std::ofstream(host, std::ios::binary) << "%\nO0002\nG00X9\nM30\n%\n"; },
         false, "送信前の確認の後で変更されました"},
        {"saved again with the same bytes",
         [](const std::string& host) { std::ofstream(host, std::ios::binary) << "%\nO0002\nG00X1\nM30\n%\n"; },
         true, ""},
        {"removed", [](const std::string& host) { std::filesystem::remove(host); }, false,
         "開けません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel control;
        ScriptedUi face;
        SendOptions options;
        options.history = historyPlace();
        // Written anew in each case, because the case before may have changed or removed B.NC.
        const std::vector<SendSource> sources = fourPrograms();
        // The hook holds references to sources and c, so it is set after sources exists, and both
        // outlive the call that runs it.
        face.afterPreflight = [&] { c.change(sources[1].sourceHost); };

        const SendReport report = sendPrograms(ftpProfile(), control, files, sources, options, face);

        using F = SendFate;
        EXPECT_EQ(fates(report),
                  (std::vector<F>{F::Sent, c.sent ? F::Sent : F::Failed, F::Sent, F::Sent}));
        EXPECT_THAT(report.programs[1].message, ::testing::HasSubstr(c.why));
        EXPECT_EQ(control.held.count("B.NC"), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(control.held["B.NC"], "%\nO0002\nG00X1\nM30\n%\n");
        }
        // Each program sent is recorded with the digest of the bytes the control holds.
        for (const SentProgram& program : report.programs) {
            if (program.fate == F::Sent) {
                EXPECT_EQ(program.sha256, sha256Hex(control.held[program.targetName]));
            }
        }
        // Removes the history, so the next case begins without the records of this one.
        std::filesystem::remove_all(tree.root() / "state");
    }
}

// Checks that a long list keeps its order and that each result stays with its own program. One
// program is kept at the control and three are changed after the check, so the send has to pass
// over gaps without shifting the texts or digests of those that follow.
TEST_F(SendEngineTest, longList_sendsEachProgramInOrderAsChecked)
{
    // Long enough that its programs are read and checked on two cores.
    constexpr int kPrograms = 40;
    std::vector<SendSource> sources;
    std::vector<std::string> texts;
    for (int i = 0; i < kPrograms; ++i) {
        // The index appears in the file name, the O number and the X word, so a mix-up between
        // programs shows at once. For i = 10 this gives P10.NC with O1010 and G00X10.
        texts.push_back("%\nO" + std::to_string(1000 + i) + "\nG00X" + std::to_string(i) +
                        "\nM30\n%\n");
        sources.push_back(program("P" + std::to_string(i) + ".NC", texts.back()));
    }
    ScriptedChannel control;
    // The one name the control already holds, hence the one question, which the single No below
    // answers.
    control.held["P10.NC"] = "kept at the control";
    ScriptedUi face;
    face.answers = {ReplaceAnswer::No};
    // Saved after the check: one in the first half, one right after a program kept, one in
    // the second half.
    face.afterPreflight = [&] {
        // The new text keeps the O number and drops only the G00X line, so a comparison of O
        // numbers would miss the change.
        std::ofstream(sources[3].sourceHost, std::ios::binary) << "%\nO1003\nM30\n%\n";
        std::ofstream(sources[11].sourceHost, std::ios::binary) << "%\nO1011\nM30\n%\n";
        std::ofstream(sources[30].sourceHost, std::ios::binary) << "%\nO1030\nM30\n%\n";
    };
    SendOptions options;
    options.history = historyPlace();

    const SendReport report = sendPrograms(ftpProfile(), control, files, sources, options, face);

    ASSERT_EQ(report.preflight.size(), static_cast<std::size_t>(kPrograms));
    // Gathers the names that should reach put: 40 less the one kept and the three changed makes
    // 36. Since puts also notes failed attempts, equality proves that the changed programs were
    // not even tried.
    std::vector<std::string> expectedPuts;
    for (int i = 0; i < kPrograms; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "P" + std::to_string(i) + ".NC";
        const SentProgram& sent = report.programs[i];
        EXPECT_EQ(report.preflight[i].oNumber, 1000 + i);
        if (i == 10) {
            EXPECT_EQ(sent.fate, SendFate::Kept);
            EXPECT_EQ(control.held[name], "kept at the control");
        } else if (i == 3 || i == 11 || i == 30) {
            EXPECT_EQ(sent.fate, SendFate::Failed);
            EXPECT_THAT(sent.message, ::testing::HasSubstr("送信前の確認の後で変更されました"));
            EXPECT_EQ(control.held.count(name), 0u);
        } else {
            EXPECT_EQ(sent.fate, SendFate::Sent);
            EXPECT_EQ(control.held[name], texts[i]);
            EXPECT_EQ(sent.sha256, sha256Hex(texts[i]));
            expectedPuts.push_back(name);
        }
    }
    // Compares in list order, where P2.NC comes before P10.NC; a sort by name would turn those two
    // round.
    EXPECT_EQ(control.puts, expectedPuts);
    const std::vector<TransferRecord> records = recorded();
    // The whole list makes one transfer with a file entry for each program sent, not one transfer
    // per program.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().files.size(), expectedPuts.size());
}

// Plays each kind of answer against a control that holds A, B and C. Cancel ends the send, so D is
// not sent either although nobody asked about it; a program that went before the cancel stays
// Sent.
TEST_F(SendEngineTest, replaceAnswers_decideEachProgramAlreadyAtTheControl)
{
    using R = ReplaceAnswer;
    using F = SendFate;
    struct Case {
        const char* name;
        bool replaceOption;
        std::vector<R> answers;
        std::vector<F> fates; // A, B, C held at the control; D not
        // How many questions were put. YesToAll answers for the rest, so one question covers all
        // three held programs, and the replace option asks none.
        std::size_t asked;
        bool cancelled;
    };
    const std::vector<Case> cases = {
        {"yes no yes",
         false,
         {R::Yes, R::No, R::Yes},
         {F::Sent, F::Kept, F::Sent, F::Sent},
         3,
         false},
        {"yes to all", false, {R::YesToAll}, {F::Sent, F::Sent, F::Sent, F::Sent}, 1, false},
        {"no to each",
         false,
         {R::No, R::No, R::No},
         {F::Kept, F::Kept, F::Kept, F::Sent},
         3,
         false},
        {"cancel first",
         false,
         {R::Cancel},
         {F::NotSent, F::NotSent, F::NotSent, F::NotSent},
         1,
         true},
        {"yes then cancel",
         false,
         {R::Yes, R::Cancel},
         {F::Sent, F::NotSent, F::NotSent, F::NotSent},
         2,
         true},
        {"--replace", true, {}, {F::Sent, F::Sent, F::Sent, F::Sent}, 0, false},
    };
    // Written once for all cases, as no case changes the files.
    const std::vector<SendSource> sources = fourPrograms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel control;
        // Held in other letter case: a control that ignores case holds the same program.
        control.held = {{"A.NC", "old"}, {"b.nc", "old"}, {"C.NC", "old"}};
        ScriptedUi face;
        face.answers.assign(c.answers.begin(), c.answers.end());
        SendOptions options;
        options.replace = c.replaceOption;

        const SendReport report =
            sendPrograms(ftpProfile(), control, files, sources, options, face);

        EXPECT_EQ(fates(report), c.fates);
        EXPECT_EQ(face.asked.size(), c.asked);
        EXPECT_EQ(report.cancelled, c.cancelled);
        // A kept program is never put: the control's copy stays as it was.
        for (std::size_t i = 0; i < report.programs.size(); ++i) {
            // Looks at the attempts rather than at held, because A and C are there from the start
            // and their presence proves nothing.
            const bool put =
                std::count(control.puts.begin(), control.puts.end(), report.programs[i].targetName)
                > 0;
            EXPECT_EQ(put, c.fates[i] == F::Sent) << report.programs[i].targetName;
        }
    }
}

// B.NC arrives, but comes back with an extra line. It must fail without a digest and be left out
// of the history, while the programs after it still go.
TEST_F(SendEngineTest, readBackMismatch_failsThatProgramAndRecordsOnlyTheOthers)
{
    channel.alteredOnGet = {"B.NC"};
    SendOptions options;
    options.history = historyPlace();

    const SendReport report =
        sendPrograms(ftpProfile(), channel, files, fourPrograms(), options, ui);

    EXPECT_EQ(
        fates(report),
        (std::vector<SendFate>{SendFate::Sent, SendFate::Failed, SendFate::Sent, SendFate::Sent}));
    EXPECT_NE(report.programs[1].message.find("読み返した内容が送信した内容と一致しません"),
              std::string::npos);
    EXPECT_TRUE(report.programs[1].sha256.empty());
    const std::vector<TransferRecord> transfers = recorded();
    ASSERT_EQ(transfers.size(), 1u);
    std::vector<std::string> targets;
    for (const RecordedFile& file : transfers[0].files)
        targets.push_back(file.targetHost);
    EXPECT_EQ(targets,
              (std::vector<std::string>{"ftp://control/NC/A.NC", "ftp://control/NC/C.NC",
                                        "ftp://control/NC/D.NC"}));
}

// The channel would still hand back altered bytes for B.NC, so its fate of Sent shows that no
// comparison took place.
TEST_F(SendEngineTest, readBackOff_sendsWithoutGettingBack)
{
    channel.alteredOnGet = {"B.NC"};
    MachineProfile profile = ftpProfile();
    profile.ftp.readBack = false;

    const SendReport report = sendPrograms(profile, channel, files, fourPrograms(), {}, ui);

    EXPECT_EQ(fates(report), std::vector<SendFate>(4, SendFate::Sent));
}

// After a lost connection the send opens the channel once more. If that works, it goes on with the
// next program; the one that was under way stays Failed and is not tried again.
TEST_F(SendEngineTest, connectionLost_goesOnOnlyWhenTheControlAnswersAgain)
{
    struct Case {
        const char* name;
        ChannelErrorKind lostBy;
        ChannelStatus reopen;
        std::vector<SendFate> fates;
        // Counts the first open as well: 2 means one reconnect, 1 means none was tried.
        int opens;
    };
    const ChannelError refusedAgain{ChannelErrorKind::Connect, "接続出来ません"};
    const std::vector<Case> cases = {
        {"reconnects",
         ChannelErrorKind::Connect,
         std::nullopt,
         {SendFate::Sent, SendFate::Failed, SendFate::Sent, SendFate::Sent},
         2},
        {"time-out, reconnects",
         ChannelErrorKind::Timeout,
         std::nullopt,
         {SendFate::Sent, SendFate::Failed, SendFate::Sent, SendFate::Sent},
         2},
        {"gone for good",
         ChannelErrorKind::Connect,
         refusedAgain,
         {SendFate::Sent, SendFate::Failed, SendFate::NotSent, SendFate::NotSent},
         2},
        // A refusal of one program is no lost connection: nothing is reopened.
        {"refused program",
         ChannelErrorKind::Refused,
         std::nullopt,
         {SendFate::Sent, SendFate::Failed, SendFate::Sent, SendFate::Sent},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel control;
        control.putFailures.emplace("B.NC", ChannelError{c.lostBy, "応答が有りません"});
        // The answer to the second open. In the refused case it is left unused, because there is
        // no second open.
        control.openResults = {c.reopen};
        ScriptedUi face;

        const SendReport report =
            sendPrograms(ftpProfile(), control, files, fourPrograms(), {}, face);

        EXPECT_EQ(fates(report), c.fates);
        EXPECT_EQ(control.opens, c.opens);
        EXPECT_EQ(report.programs[1].message, "応答が有りません");
        // The report carries a connection error only when reopening failed. An empty reopen means
        // that the control answered.
        EXPECT_EQ(report.connection.has_value(), c.reopen.has_value());
        if (c.reopen) {
            // D was not tried at all, so its message tells why the reconnect failed, not what went
            // wrong with B.
            EXPECT_EQ(report.programs[3].message, "接続出来ません");
        }
    }
}

// A stop in the middle of B.NC makes it NotSent rather than Failed: the user ended the send, and
// nothing was wrong with the program. A had gone before and stays Sent.
TEST_F(SendEngineTest, stopDuringAProgram_leavesItAndTheRestNotSent)
{
    ui.stopAtProgress = 3; // before A, during A, before B, during B: stop
    const SendReport report = sendPrograms(ftpProfile(), channel, files, fourPrograms(), {}, ui);

    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(fates(report),
              (std::vector<SendFate>{SendFate::Sent, SendFate::NotSent, SendFate::NotSent,
                                     SendFate::NotSent}));
    // The channel asks for progress before it stores, so the stopped put leaves no part of B.NC
    // behind.
    EXPECT_EQ(channel.held.count("B.NC"), 0u);
}

// Without a listing the send can't know that A.NC is already there. It asks nothing and puts the
// program over the old copy, and the missing listing does not count as a failure.
TEST_F(SendEngineTest, channelWithoutListing_asksNothing)
{
    channel.canList = false;
    channel.held = {{"A.NC", "old"}};

    const SendReport report = sendPrograms(ftpProfile(), channel, files, fourPrograms(), {}, ui);

    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(fates(report), std::vector<SendFate>(4, SendFate::Sent));
}

// Takes the digest with the system's sha256sum tool, so the recorded value is checked against
// something other than the program's own sha256Hex. The path goes between single quotes and must
// not contain one. Returns an empty string if the pipe can't be opened.
std::string sha256sumOf(const std::string& path)
{
    const std::string command = "sha256sum '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char digest[65] = {};
    // The tool prints the digest first, as 64 hex digits for 32 bytes, and the file name after it;
    // only the digest is read. If the tool fails, nothing is read and the result is empty.
    const std::size_t got = std::fread(digest, 1, 64, pipe);
    ::pclose(pipe);
    return std::string(digest, got);
}

// Runs the send against a real folder, with a profile that changes the text on its way. The
// recorded digest and size must be those of the file in the share, not of the source.
TEST_F(SendEngineTest, folderChannel_recordsTheDigestOfTheFramedBytesAtTheTarget)
{
    const auto share = tree.mkdir("share");
    MachineProfile profile;
    profile.name = "Mc3";
    profile.channel = MachineChannelKind::Folder;
    profile.eob = ProgramLineEnd::CrLf;
    // Together with the CR LF line ends this adds a "%" line before and after the text. P1.NC
    // grows from 16 bytes to 25: four more for the line ends of its three lines and the two "%"
    // lines' own characters would be counted wrongly by eye, so compare with the full text
    // expected below.
    profile.percent = true;
    FolderChannel folder(sys, share.string());
    SendOptions options;
    options.history = historyPlace();
    // Spells the machine MC3 while the profile says Mc3; the record is expected to carry the
    // profile's spelling.
    options.invocation = "vorpel-batch send JOB.LST MC3";
    // LF line ends and no "%": what reaches the share is not the file's bytes.
    const std::vector<SendSource> sources = {program("P1.NC", "O0001\nG00X0\nM30\n"),
                                             program("P2.NC", "O0002\nG01X5\nM30\n")};

    const SendReport report = sendPrograms(profile, folder, files, sources, options, ui);

    ASSERT_EQ(fates(report), std::vector<SendFate>(2, SendFate::Sent));
    EXPECT_TRUE(report.recorded);
    const std::vector<TransferRecord> transfers = recorded();
    ASSERT_EQ(transfers.size(), 1u);
    const TransferRecord& transfer = transfers[0];
    EXPECT_EQ(transfer.command, "send");
    EXPECT_EQ(transfer.destinationProgram, "Mc3");
    EXPECT_EQ(transfer.destinationHost, share.string());
    ASSERT_EQ(transfer.files.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const RecordedFile& file = transfer.files[i];
        const std::string target = (share / (i == 0 ? "P1.NC" : "P2.NC")).string();
        EXPECT_EQ(file.programPath, sources[i].programPath);
        EXPECT_EQ(file.sourceHost, sources[i].sourceHost);
        EXPECT_EQ(file.targetHost, target);
        EXPECT_EQ(file.sha256, sha256sumOf(target));
        EXPECT_EQ(file.sha256, report.programs[i].sha256);
        // Guards the test itself: if source and target had the same digest, the checks above could
        // not tell which of the two was recorded.
        EXPECT_NE(file.sha256,
                  sha256Hex(tree.read("src/" + std::string(i == 0 ? "P1.NC" : "P2.NC"))));
        EXPECT_EQ(file.size, std::filesystem::file_size(target));
    }
    EXPECT_EQ(tree.read("share/P1.NC"), "%\r\nO0001\r\nG00X0\r\nM30\r\n%\r\n");
    // Exactly the two programs, so no temporary file is left in the share.
    EXPECT_EQ(test::namesIn(share), (std::vector<std::string>{"P1.NC", "P2.NC"}));
}

// The replace question works the same with a real folder: only A.NC is there, so only A.NC is
// asked about, and No leaves its bytes alone.
TEST_F(SendEngineTest, folderChannel_keepsAProgramAlreadyInTheShare)
{
    const auto share = tree.mkdir("share");
    tree.write("share/A.NC", "operator's edit");
    MachineProfile profile;
    profile.name = "STICK";
    profile.channel = MachineChannelKind::Folder;
    FolderChannel folder(sys, share.string());
    ui.answers = {ReplaceAnswer::No};
    const std::vector<SendSource> sources = fourPrograms();

    const SendReport report = sendPrograms(profile, folder, files, sources, {}, ui);

    EXPECT_EQ(ui.asked, (std::vector<std::string>{"A.NC"}));
    EXPECT_EQ(
        fates(report),
        (std::vector<SendFate>{SendFate::Kept, SendFate::Sent, SendFate::Sent, SendFate::Sent}));
    EXPECT_EQ(tree.read("share/A.NC"), "operator's edit");
    // This profile sets neither line ends nor "%", and the text arrives byte for byte as in the
    // source.
    EXPECT_EQ(tree.read("share/B.NC"), "%\nO0002\nG00X1\nM30\n%\n");
}

// Two sources go out as one program, so the report has a single entry. Its name comes from the
// list: JOB.LST becomes JOB.NC.
TEST_F(SendEngineTest, join_sendsTheListsJoinedTextAsOneProgram)
{
    const auto share = tree.mkdir("share");
    MachineProfile profile;
    profile.name = "MC3";
    profile.channel = MachineChannelKind::Folder;
    FolderChannel folder(sys, share.string());
    SendOptions options;
    options.join = true;
    options.listProgram = "C:\\JOB.LST";
    // One file ends its lines with LF and the other with CR LF. Both must come out as CR LF,
    // without a second CR added to the line that already has one.
    const std::vector<SendSource> sources = {program("P1.NC", "O0001\nM30\n"),
                                             program("P2.NC", "G00X0\r\n")};

    const SendReport report = sendPrograms(profile, folder, files, sources, options, ui);

    ASSERT_EQ(report.programs.size(), 1u);
    EXPECT_EQ(report.programs[0].fate, SendFate::Sent);
    EXPECT_EQ(report.programs[0].targetName, "JOB.NC");
    // The join's own text: each file's lines ended CR LF, one after the other.
    EXPECT_EQ(tree.read("share/JOB.NC"), "O0001\r\nM30\r\nG00X0\r\n");
}

} // namespace
} // namespace vorpel

namespace vorpel {
namespace {

// Has the same drive mapping as the fixture above but no shared channel or face, since the test
// here makes its own for each case.
class SendRestartTest : public ::testing::Test {
protected:
    SendRestartTest() : files(DriveMap::defaults(tree.root().string()), sys) {}

    SendSource program(const std::string& name, const std::string& bytes)
    {
        return SendSource{"C:\\src\\" + name, tree.write("src/" + name, bytes).string()};
    }

    // tree and sys stay above files, which is built from them.
    test::TempTree tree;
    PosixSystemCalls sys;
    FileNamespace files;
};

// A drip-fed program restarted after a tool break: its head, then the program from the block
// asked for; the record holds the digest of those bytes. A restart that cannot be made (another
// kind of machine, several programs, a block the program lacks) sends nothing and says why.
TEST_F(SendRestartTest, restartAtABlock_sendsTheHeadThenTheRest_elseNothing)
{
    // The head is what stands before N10. A restart at N20 sends those three lines, leaves out N10
    // and goes on from N20 to the closing "%".
    const std::string text = "%\nO1000\nG90 G54\nN10 G00 X0\nN20 G01 X5\nN30 G01 X9\nM30\n%\n";
    struct Case {
        const char* name;
        SerialMode mode;
        int programs;
        long long block;
        std::string sent; // empty: nothing sent
        const char* says;
    };
    // Each refusal differs from the first case in one point only: the mode, the number of programs
    // or the block. The message is therefore checked against a single cause.
    const Case cases[] = {
        {"block 20", SerialMode::Drip, 1, 20, "%\nO1000\nG90 G54\nN20 G01 X5\nN30 G01 X9\nM30\n%\n",
         ""},
        {"memory mode", SerialMode::Memory, 1, 20, "", "Mode=drip"},
        {"two programs", SerialMode::Drip, 2, 20, "", "一つのプログラム"},
        {"no such block", SerialMode::Drip, 1, 99, "", "N99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel control;
        control.canList = false;
        ScriptedUi face;
        MachineProfile profile;
        profile.name = "MC5";
        profile.channel = MachineChannelKind::Serial;
        profile.serial.mode = c.mode;
        std::vector<SendSource> sources = {program("A.NC", text)};
        if (c.programs == 2)
            sources.push_back(program("B.NC", "%\nO2000\nM30\n%\n"));
        SendOptions options;
        options.dripStart = DripStart{DripStart::Kind::Block, c.block};

        const SendReport report = sendPrograms(profile, control, files, sources, options, face);

        if (c.sent.empty()) {
            EXPECT_TRUE(report.refused);
            EXPECT_TRUE(control.puts.empty());
            // A refused restart still reports a program, whose message gives the reason; this must
            // hold before front() is used.
            ASSERT_FALSE(report.programs.empty());
            EXPECT_THAT(report.programs.front().message, ::testing::HasSubstr(c.says));
        } else {
            ASSERT_EQ(control.puts.size(), 1u);
            EXPECT_EQ(control.held["A.NC"], c.sent);
            ASSERT_EQ(report.programs.size(), 1u);
            EXPECT_EQ(report.programs.front().fate, SendFate::Sent);
            // The digest is that of the shortened text that went out, not of the whole file on
            // disk.
            EXPECT_EQ(report.programs.front().sha256, sha256Hex(c.sent));
        }
    }
}

} // namespace
} // namespace vorpel
