// vorpel-batch's machine commands end to end over folder profiles: a share played by a folder of
// the test's tree (drive D:), the list and its programs on drive C:.
#include "batch/TerminalText.h"
#include "tests/batch/BatchFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Digests come from the system's sha256sum, so the program's own hashing is not checked against
// itself. The path goes to the shell in single quotes and must not contain one.
std::string sha256sumOf(const std::string& path)
{
    FILE* pipe = ::popen(("sha256sum '" + path + "'").c_str(), "r");
    if (!pipe)
        return {};
    char digest[65] = {};
    // The tool prints 64 hex digits and then the name; only the digits are read. For a file it
    // cannot open nothing arrives, and the result is empty.
    const std::size_t got = std::fread(digest, 1, 64, pipe);
    ::pclose(pipe);
    return std::string(digest, got);
}

// std::system returns a wait status, which has to be unpacked to get the exit code; a shell that
// did not exit normally gives -1.
int shellStatus(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BatchSendTest : public BatchTest {
protected:
    BatchSendTest()
    {
        // Only MC3's folder is made here. A test that sends to STICK creates d/stick itself.
        tree.mkdir("d/mc3");
        // MC3 takes CR LF programs framed by "%", named by O-number up to O8999; STICK takes
        // them as they are, under their own names.
        addSettings("[Machine.MC3]\r\nChannel=folder\r\nFolder=D:\\MC3\r\nEob=CRLF\r\n"
                    "Percent=1\r\nNames=onumber\r\nExtension=.NC\r\nONumbers=1-8999\r\n"
                    "[Machine.STICK]\r\nChannel=folder\r\nFolder="
                    + host("d/stick") + "\r\n");
        // The programs have bare LF line ends and no percent signs, and their file names differ
        // from their O-numbers, so framing, line ends and naming must all change on the way to
        // MC3.
        write("c/nc/A.NC", "O1000\nG00X0\nM30\n");
        write("c/nc/B.NC", "O2000\nG01X5\nM30\n");
        list = writeList("c/job.lst", {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"});
    }

    // Appends to the INI, so the settings already there, such as the two profiles above, stay in
    // force.
    void addSettings(const std::string& text)
    {
        write("prog/vorpel.INI", read("prog/vorpel.INI") + text);
    }

    std::string list;
};

TEST_F(BatchSendTest, send_putsEachFramedProgramAndRecordsTheDigestOfWhatArrived)
{
    const BatchResult sent = run({"send", list, "MC3", "--json"});

    ASSERT_EQ(sent.exitCode, 0) << sent.err << sent.out;
    EXPECT_EQ(read("d/mc3/O1000.NC"), "%\r\nO1000\r\nG00X0\r\nM30\r\n%\r\n");
    EXPECT_EQ(read("d/mc3/O2000.NC"), "%\r\nO2000\r\nG01X5\r\nM30\r\n%\r\n");
    EXPECT_EQ(jq(tree, sent.out, ".command, .machine, .sent, .recorded, .exitCode"),
              "send\nMC3\n2\ntrue\n0");
    EXPECT_EQ(jq(tree, sent.out, "[.programs[] | .target + \" \" + .state] | join(\",\")"),
              "O1000.NC sent,O2000.NC sent");
    // The digest is that of the framed CR LF file on the share, not of A.NC as it lies on drive
    // C:.
    EXPECT_EQ(jq(tree, sent.out, ".programs[0].sha256"), sha256sumOf(host("d/mc3/O1000.NC")));
    EXPECT_EQ(jq(tree, sent.out, "[.listedFiles[].state] | join(\",\")"), "sent,sent");

    // The history finds the send by the profile's name, in any letter case.
    for (const std::string dest : {"MC3", "mc3"}) {
        const BatchResult listed = run({"history", "--dest", dest, "--json"});
        EXPECT_EQ(
            jq(tree, listed.out, "[.transfers[] | .command + \" \" + .destination] | join(\",\")"),
            "send MC3")
            << dest << listed.out;
        // A machine's transfer is whole to the history's reader, not a damaged record.
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(jq(tree, listed.out, ".damaged"), "0");
    }
    const BatchResult text = run({"history", "--dest", "MC3"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    ASSERT_EQ(text.outLines().size(), 1u);
    EXPECT_THAT(text.outLines()[0], HasSubstr("send  " + list + " → " + host("d/mc3") + " [MC3]"));
    // The file is looked up by its name in the list, although it reached the machine as O1000.NC.
    const BatchResult file = run({"history", "--file", "A.NC", "--json"});
    EXPECT_EQ(jq(tree, file.out, ".files[0].file.sha256"), sha256sumOf(host("d/mc3/O1000.NC")))
        << file.out;

    // The manifest of the send names what the share holds; sha256sum -c there agrees, and
    // notices a program changed at the machine.
    const BatchResult manifest = run({"history", "--dest", "MC3", "--manifest"});
    EXPECT_EQ(manifest.exitCode, 0) << manifest.err;
    // The manifest is put into the share because its names are relative to that folder; the check
    // below changes there first.
    write("d/mc3/.manifest", manifest.out);
    EXPECT_EQ(shellStatus("cd '" + host("d/mc3") + "' && sha256sum --quiet -c .manifest"), 0)
        << manifest.out;
    // X5 becomes X6, so the file keeps its length and only the digest can reveal the change.
    write("d/mc3/O2000.NC", "%\r\nO2000\r\nG01X6\r\nM30\r\n%\r\n");
    EXPECT_NE(shellStatus("cd '" + host("d/mc3") + "' && sha256sum --quiet -c .manifest"), 0);
}

TEST_F(BatchSendTest, preflight_aRefusedProgramStopsTheSendAndDryRunSendsNothing)
{
    // O9500 lies outside MC3's 1-8999 and is refused, O2000 is inside. A refusal gives exit code 1
    // with or without --dry-run.
    struct Case {
        const char* name;
        std::string secondProgram;
        bool dryRun;
        int exitCode;
        // The two characters of 拒否 take four columns, so ok is padded with two blanks to match.
        const char* verdict; // in its column, as wide as the widest verdict
    };
    const std::vector<Case> cases = {
        {"refused", "O9500\nM30\n", false, 1, "拒否"},
        {"refused, dry run", "O9500\nM30\n", true, 1, "拒否"},
        {"ok, dry run", "O2000\nM30\n", true, 0, "ok  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the second program changes between cases. A.NC is acceptable in each, so the empty
        // folder below shows that one refusal holds back the good program too.
        write("c/nc/B.NC", c.secondProgram);
        std::vector<std::string> args = {"send", list, "MC3"};
        if (c.dryRun)
            args.push_back("--dry-run");

        const BatchResult result = run(args);

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(std::filesystem::is_empty(host("d/mc3")));
        const std::vector<std::string> lines = result.outLines();
        // Stops the test here when the table is too short, before lines[1] is read.
        ASSERT_GE(lines.size(), 2u) << result.out;
        EXPECT_THAT(lines[0], HasSubstr("ok    C:\\NC\\A.NC → O1000.NC"));
        EXPECT_THAT(lines[1], HasSubstr(std::string(c.verdict) + "  C:\\NC\\B.NC"));
    }
    // Neither a refused send nor a dry run leaves an entry in the history.
    const BatchResult listed = run({"history", "--dest", "MC3"});
    EXPECT_TRUE(listed.outLines().empty()) << listed.out;
}

TEST_F(BatchSendTest, programsAlreadyThere_areKeptUnlessReplaced)
{
    write("d/mc3/O1000.NC", "edited at the control");

    // Keeping a program is not an error that ends the run: B.NC is still sent, but exit code 1
    // tells the script that not everything went over.
    const BatchResult kept = run({"send", list, "MC3", "--json"});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(read("d/mc3/O1000.NC"), "edited at the control");
    EXPECT_EQ(jq(tree, kept.out, "[.programs[].state] | join(\",\")"), "kept,sent");
    EXPECT_EQ(jq(tree, kept.out, ".kept"), "1");

    // By now O2000.NC is there as well, from the run above, so --replace has two programs to
    // overwrite and the exit code is 0.
    const BatchResult replaced = run({"send", list, "MC3", "--replace"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(read("d/mc3/O1000.NC"), "%\r\nO1000\r\nG00X0\r\nM30\r\n%\r\n");
}

TEST_F(BatchSendTest, hostileNames_reachTheTerminalEscapedAndTheJsonWhole)
{
    // is_empty throws on a folder that does not exist, so the check below needs this one as much
    // as the send does.
    tree.mkdir("d/stick");
    // ESC [2J clears a terminal's screen and 0x07 rings its bell, so printing the name raw would
    // act on the screen.
    const std::string hostile = "A\x1b[2J\x07.NC";
    write("c/nc/" + hostile, "O1000\nM30\n");
    const std::string hostileList = writeList("c/hostile.lst", {"FILE=C:\\NC\\" + hostile});

    // A control cannot take a name with control bytes: the preflight refuses it, and says so
    // without letting the bytes act on the terminal.
    const BatchResult text = run({"send", hostileList, "STICK"});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_THAT(text.out + text.err, Not(HasSubstr("\x1b")));
    EXPECT_THAT(text.out + text.err, Not(HasSubstr("\x07")));
    EXPECT_THAT(text.out, HasSubstr("拒否  C:\\NC\\A\\x1B[2J\\x07.NC"));
    EXPECT_TRUE(std::filesystem::is_empty(host("d/stick")));

    // The report may not hold a raw ESC either, but there the byte is a JSON escape, and jq gives
    // back exactly the original name.
    const BatchResult json = run({"send", hostileList, "STICK", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_THAT(json.out, Not(HasSubstr("\x1b")));
    EXPECT_EQ(jq(tree, json.out, ".preflight[0].target"), hostile);
    EXPECT_EQ(jq(tree, json.out, ".preflight[0].verdict + \" \" + .programs[0].state"),
              "refused notSent");
}

TEST_F(BatchSendTest, machineNotUsable_isSaidAndNothingIsSent)
{
    // Speed is not a key the profile may have, and that one line makes the whole profile unusable.
    addSettings("[Machine.BROKEN]\r\nChannel=folder\r\nFolder=D:\\MC3\r\nSpeed=9\r\n");
    struct Case {
        const char* machine;
        int exitCode;
        const char* said;
    };
    // A name without a profile is a mistake in the command and ends with 2; a profile that exists
    // but cannot be used ends with 1, and the message names the offending key.
    for (const Case& c : {Case{"NOSUCH", 2, "NOSUCH"}, Case{"BROKEN", 1, "Speed"}}) {
        SCOPED_TRACE(c.machine);
        const BatchResult result = run({"send", list, c.machine});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_THAT(result.err, HasSubstr(c.said));
        EXPECT_TRUE(std::filesystem::is_empty(host("d/mc3")));
    }
}

TEST_F(BatchSendTest, machines_listsTheUsableProfilesAndNamesThoseLeftOut)
{
    addSettings("[Machine.BROKEN]\r\nChannel=folder\r\nFolder=D:\\MC3\r\nSpeed=9\r\n");

    const BatchResult text = run({"machines"});
    EXPECT_EQ(text.exitCode, 1);
    // The broken profile goes to standard error, so standard output has one line for each usable
    // machine and can be read by a script.
    ASSERT_EQ(text.outLines().size(), 2u) << text.out;
    EXPECT_THAT(text.outLines()[0], HasSubstr("MC3  folder  " + host("d/mc3")));
    EXPECT_THAT(text.outLines()[0], HasSubstr("Eob=CRLF"));
    EXPECT_THAT(text.err, HasSubstr("Speed"));

    const BatchResult json = run({"machines", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(jq(tree, json.out, "[.machines[].name] | join(\",\")"), "MC3,STICK");
    EXPECT_EQ(jq(tree, json.out, ".machines[0].settings.Names"), "onumber");
    // leftOut names both the profile and the key that ruled it out.
    EXPECT_EQ(jq(tree, json.out, ".leftOut[0].name + \" \" + .leftOut[0].key"), "BROKEN Speed");
}

TEST_F(BatchSendTest, receive_namesByONumberNeverWritesOverAndIsRecorded)
{
    // The send fills the share, so there are two programs to receive.
    ASSERT_EQ(run({"send", list, "MC3"}).exitCode, 0);
    tree.mkdir("c/in");
    write("c/in/O1000.NC", "already here");

    const BatchResult received = run({"receive", "MC3", host("c/in"), "--json"});

    EXPECT_EQ(received.exitCode, 0) << received.err;
    EXPECT_EQ(read("c/in/O1000.NC"), "already here");
    // The file already in the folder is left alone and the received one gets a number in its name.
    // This is no failure: the exit code stays 0, and renamed tells a script about it.
    EXPECT_EQ(read("c/in/O1000 (2).NC"), read("d/mc3/O1000.NC"));
    EXPECT_EQ(read("c/in/O2000.NC"), read("d/mc3/O2000.NC"));
    EXPECT_EQ(
        jq(tree, received.out, "[.files[] | .saved + \" \" + (.renamed|tostring)] | join(\",\")"),
        "O1000 (2).NC true,O2000.NC false");
    EXPECT_EQ(jq(tree, received.out, ".files[1].sha256"), sha256sumOf(host("c/in/O2000.NC")));

    const BatchResult listed = run({"history", "--dest", "Mc3", "--json"});
    // The newest transfer comes first, and the machine's name is again matched in any letter case.
    EXPECT_EQ(jq(tree, listed.out, "[.transfers[].command] | join(\",\")"), "receive,send");

    // Asking by name for a program the machine does not hold is an error that names the file.
    const BatchResult missing = run({"receive", "MC3", host("c/in"), "--file", "O7777.NC"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("O7777.NC"));
}

TEST_F(BatchSendTest, verifyMachine_namesExactlyTheProgramEditedAtTheControl)
{
    ASSERT_EQ(run({"send", list, "MC3"}).exitCode, 0);
    // The share holds framed CR LF text and the list's programs do not, yet they count as the
    // same: the comparison allows for the profile's conversion.
    const BatchResult same = run({"verify", list, "--machine", "MC3"});
    EXPECT_EQ(same.exitCode, 0) << same.err << same.out;

    write("d/mc3/O2000.NC", "%\r\nO2000\r\nG01X6\r\nM30\r\n%\r\n");
    const BatchResult changed = run({"verify", list, "--machine", "MC3", "--json"});

    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(jq(tree, changed.out, "[.verifiedFiles[].state] | join(\",\")"),
              "same,changedAtDestination");
    // Equal digests show that the list's program has not changed since it was sent, so the
    // difference must have arisen at the machine.
    EXPECT_EQ(
        jq(tree, changed.out, ".verifiedFiles[1].sentSha256 == .verifiedFiles[1].sourceSha256"),
        "true");
}

// A dry run of Japanese names against a control that takes ASCII up to O9999, as a person at a
// terminal reads it: the names start in one column whatever the verdict, each finding stands on
// a line of its own under its program, O-numbers read as the control's names write them, and
// the run's conclusion on standard error comes after the table it concludes.
TEST_F(BatchSendTest, preflightTable_linesUpTheNamesAndPutsEachFindingOnItsOwnLine)
{
    // The file names and the list are written in CP932, while the expected output below is UTF-8.
    const std::string araKakou = "\x8d\x72\x89\xc1\x8d\x48"; // 荒加工
    const std::string shiage = "\x8e\x64\x8f\xe3\x82\xb0";   // 仕上げ
    tree.mkdir("d/mc5");
    addSettings("[Machine.MC5]\r\nChannel=folder\r\nFolder=D:\\MC5\r\nEob=CRLF\r\n"
                "Ascii=1\r\nONumbers=1-9999\r\n");
    // The sizes in the table are those after conversion to CR LF. Here that is 3 + 7 + 10 + 5 + 3
    // = 28 bytes, the comment line being six bytes of name, two brackets and the line end.
    write("c/jp/" + araKakou + ".NC", "%\nO1234\n(" + araKakou + ")\nM30\n%\n");
    write("c/jp/" + shiage + ".NC", "%\nO99999\nM30\n%\n");
    write("c/jp/O0500.NC", "%\nO0500\nM30\n%\n");
    const std::string jpList =
        writeList("c/jp.lst",
                  {"; \x92\x69\x8e\xe6\x82\xe8", // 段取り
                   "FILE=C:\\JP\\" + araKakou + ".NC", "FILE=C:\\JP\\" + shiage + ".NC",
                   "FILE=C:\\JP\\O0500.NC"});

    const BatchResult result = run({"send", jpList, "MC5", "--dry-run"});

    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> lines = result.outLines();
    // Three program rows and two findings under each of the two refused ones make seven lines, so
    // the rows are 0, 3 and 6. The list's comment line gives no row.
    ASSERT_EQ(lines.size(), 7u) << result.out;
    EXPECT_EQ(lines[0], "拒否  C:\\JP\\荒加工.NC → 荒加工.NC  O1234  28 バイト");
    EXPECT_EQ(lines[3], "拒否  C:\\JP\\仕上げ.NC → 仕上げ.NC  O99999  19 バイト");
    EXPECT_EQ(lines[6], "ok    C:\\JP\\O0500.NC → O0500.NC  O0500  18 バイト");
    for (const std::size_t finding : {1, 2, 4, 5})
        EXPECT_EQ(lines[finding].rfind("      拒否: ", 0), 0u) << lines[finding];
    EXPECT_THAT(lines[1], HasSubstr("ASCII でない文字"));
    EXPECT_THAT(lines[4], HasSubstr("O99999"));
    // Columns are counted, not bytes: 拒否 and two blanks are 8 bytes but 6 columns, the same as ok
    // and four blanks.
    for (const std::size_t row : {0, 3, 6})
        EXPECT_EQ(displayWidth(lines[row].substr(0, lines[row].find("C:\\"))), 6u) << lines[row];

    // On a terminal 40 columns wide the program wraps the table itself: no line runs past the
    // edge, a name or message goes on under its own column, and nothing is left out.
    outputColumns = [] { return 40; };
    const BatchResult narrow = run({"send", jpList, "MC5", "--dry-run"});
    // Wrapping adds only line breaks and indents. With blanks and newlines removed from both,
    // equal texts mean that nothing was dropped, repeated or moved.
    const auto withoutBlanks = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    EXPECT_EQ(withoutBlanks(narrow.out), withoutBlanks(result.out));
    const std::vector<std::string> narrowLines = narrow.outLines();
    EXPECT_GT(narrowLines.size(), lines.size());
    for (const std::string& line : narrowLines) {
        EXPECT_LE(displayWidth(line), 40u) << line;
        // A line either begins a program's row with its verdict or is indented by the six columns
        // before the names.
        const bool programRow = line.rfind("拒否  C:", 0) == 0 || line.rfind("ok    C:", 0) == 0;
        EXPECT_TRUE(programRow || line.rfind("      ", 0) == 0) << line;
    }

    // Both streams into one, as on a terminal: the table first, then why nothing was sent.
    const std::string command = std::string("'") + VORPEL_BATCH_EXECUTABLE + "' send '" + jpList
        + "' MC5 --dry-run --settings '" + host("prog/vorpel.INI") + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string both;
    char buffer[4096];
    // Reads until fread returns nothing, which happens when the child has closed its output, so
    // both streams are complete before the search.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        both.append(buffer, got);
    ::pclose(pipe);
    const std::size_t table = both.find("ok    C:\\JP\\O0500.NC");
    const std::size_t conclusion = both.find("vorpel-batch: 送信前の確認で拒否された");
    // Both positions must be real before they are compared: npos is the largest value, so a
    // conclusion that was never printed would otherwise pass as coming after the table.
    ASSERT_NE(table, std::string::npos) << both;
    ASSERT_NE(conclusion, std::string::npos) << both;
    EXPECT_LT(table, conclusion) << both;
}

} // namespace
} // namespace vorpel::test
