// What vorpel-batch history writes, read back by the programs that read it: a terminal, a JSON
// reader and sha256sum -c, over names and rows that would break a careless writer.
#include "system/Sha256.h"
#include "system/TransferHistory.h"
#include "tests/batch/BatchFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/wait.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// exitCode keeps -1 unless the command ends by itself. A real exit code lies in 0 to 255, so -1
// cannot be mistaken for one.
struct CommandResult {
    int exitCode = -1;
    std::string out;
};

// A shell command's exit code and standard output.
CommandResult shell(const std::string& command)
{
    // The command goes through sh, so callers quote every path they put in it. Only standard
    // output is piped; standard error stays that of the test process.
    FILE* pipe = ::popen(command.c_str(), "r");
    CommandResult result;
    char buffer[4096];
    std::size_t n = 0;
    // Appending by length keeps NUL bytes and bytes that are not text, which the JSON and manifest
    // tests compare exactly. The loop ends at fread's 0, once the command has closed its end.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    // pclose waits for the command and gives a wait status, not an exit code: an exit with 1
    // arrives as 256 on Linux, and WEXITSTATUS makes it 1 again. A command ended by a signal has
    // no exit code and is reported as -1.
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// text as one shell word.
std::string quoted(const std::string& text)
{
    // Between single quotes the shell takes every byte as it stands, line feeds and backslashes
    // included. Only the quote itself cannot stand there, so it closes the word, adds an escaped
    // quote and opens the word again: a'b becomes 'a'\''b'. The result can be quoted once more for
    // a shell within a shell.
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Lower-case digits, two for each byte, to match what Python's bytes.hex() prints in the JSON
// test.
std::string hexOf(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The loop variable must be unsigned: as a signed char, 0xFF would be negative and index
    // before the digits. 0xE8 gives 14 and 8, hence "e8".
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0xF]);
    }
    return hex;
}

// The bytes that would act on a terminal: C0 controls but the line feed, DEL, and the C1
// controls as UTF-8 (U+0080-U+009F).
bool holdsTerminalControl(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast the bytes of UTF-8 text could be negative and pass for C0 controls.
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return true;
        // C2 9B is U+009B and is reported; C2 A0 is a no-break space and is not. The length check
        // comes first, so that a C2 at the very end is not read past. A 0x9B without C2 before it
        // is not counted.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// A hostile name: as the list gave it (code page 932) and as the target lies on this machine.
struct HostileName {
    // Also the text written into the target, so it must differ between entries: each file then has
    // a digest of its own, and a manifest that mixed up two names would fail.
    const char* what;
    std::string program;
    std::string host;
};

// Tests use entry 0 (line feed) and entry 1 (escape sequence) by index, so these two keep their
// places. The C1 name is split into two literals because a hex escape takes in all hex digits that
// follow: \x9b31 would be read as one number. In the code page 932 entry, 0x81 opens a two-byte
// character that 0x20 cannot finish.
const std::vector<HostileName> kHostileNames = {
    {"line feed", "C:\\NC\\N\nL.NC", "n\nl.nc"},
    {"escape sequence", "C:\\NC\\E\x1b[31mX.NC", "e\x1b[31mx.nc"},
    {"carriage return", "C:\\NC\\C\rR.NC", "c\rr.nc"},
    {"backslash", "C:\\NC\\BACK.NC", "back\\slash.nc"},
    {"not UTF-8", "C:\\NC\\BAD.NC", "bad\xff\xfe.nc"},
    {"C1 control", "C:\\NC\\CSI.NC",
     "csi\xc2\x9b"
     "31m.nc"},
    {"not code page 932", "C:\\NC\\X\x81\x20Y\xA0.NC", "x y.nc"},
    {"trail byte 0x5C", "C:\\NC\\" + kHyou + ".NC", "\xe8\xa1\xa8.nc"},
};

// The hostile rows are put straight into the history through TransferHistory, so no copy has to
// run first. batchCommand is for the tests that need the program's own standard output, be it a
// terminal or a pipe.
class BatchHistoryTextTest : public BatchTest {
protected:
    // Records one copy of every hostile name into a destination whose own path is hostile
    // too, writing each target with its own bytes; returns the destination's host path.
    std::string recordHostileCopy()
    {
        // The line feed is followed by text that looks like the start of another transfer's line.
        // A listing that printed it raw would show a transfer #99 that never took place; \x1b[2J
        // would clear the screen.
        const std::string destination = host("d/m\n#99  fake\x1b[2J");
        std::filesystem::create_directories(destination);
        TransferRecord record;
        record.timeMs = 1'790'000'000'000;
        record.user = "ann\x1b]0;title\x07";
        record.machine = "cell\n3";
        record.command = "copy";
        // 0xFF occurs nowhere in UTF-8, so JSON cannot carry this field as plain text. It is what
        // makes the reader in the JSON test need the Hex form of the invocation.
        record.invocation = "vorpel-batch copy 'a\nb' \xff";
        record.listProgram = "C:\\JOB\x1b[1m.LST";
        record.listHost = host("c/job\x1b[1m.lst");
        record.destinationProgram = "D:\\M";
        record.destinationHost = destination;
        for (const HostileName& name : kHostileNames) {
            // Size, digest and file contents all come from this one string, so the recorded digest
            // is true to the disk until a test changes the file.
            const std::string bytes = std::string("bytes of ") + name.what + "\r\n";
            // The temporary stream is closed at the semicolon, so the bytes are on disk before a
            // later command reads them. Only the targets are created here; the sources under c/nc
            // are just names in the record.
            std::ofstream(destination + "/" + name.host, std::ios::binary) << bytes;
            record.files.push_back(RecordedFile{name.program, host("c/nc/") + name.host,
                                                destination + "/" + name.host, bytes.size(), 0,
                                                sha256Hex(bytes)});
        }
        TransferHistory(*history).add(record);
        return destination;
    }

    // The real vorpel-batch with these arguments, as a script runs it, its history the test's
    // (root/state/vorpel/history.sqlite3, where XDG_STATE_HOME puts it).
    std::string batchCommand(const std::string& args) const
    {
        // The assignment in front holds for this one command and leaves the test's own environment
        // alone. args goes in unquoted, since it may be several words; a caller quotes a name
        // within it, as the --file case does.
        return "XDG_STATE_HOME=" + quoted(host("state")) + " " + quoted(VORPEL_BATCH_EXECUTABLE)
            + " " + args + " --settings " + quoted(host("prog/vorpel.INI"));
    }
};

// A JSON document's validity as Python's own reader judges it.
bool validJson(const std::string& document)
{
    // The process id keeps test processes that run side by side from overwriting each other's
    // document. Within one process the name is used again, which works because each call removes
    // its file.
    const std::string path = std::filesystem::temp_directory_path()
        / ("vorpel-json-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path, std::ios::binary) << document;
    // json.tool exits with an error on a document it cannot parse. Its reprint of a good one is
    // thrown away, since only the exit code counts.
    const CommandResult checked = shell("python3 -m json.tool " + quoted(path) + " >/dev/null");
    std::filesystem::remove(path);
    return checked.exitCode == 0;
}

// Control bytes have to come out as visible text, a backslash, x and two upper-case digits: the
// 0x0A in "cell\n3" is shown as cell\x0A3. Names full of line feeds must therefore still leave one
// line for the one transfer.
TEST_F(BatchHistoryTextTest, hostileNames_listingShowsEveryControlByteAndOneLinePerTransfer)
{
    recordHostileCopy();
    const BatchResult listing = run({"history"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    ASSERT_EQ(listing.outLines().size(), 1u) << listing.out;
    EXPECT_FALSE(holdsTerminalControl(listing.out)) << listing.out;
    EXPECT_THAT(listing.out, HasSubstr("ann\\x1B]0;title\\x07@cell\\x0A3"));
    EXPECT_THAT(listing.out, HasSubstr("/d/m\\x0A#99  fake\\x1B[2J"));

    // A file's lines: the names a terminal's user can type.
    for (const HostileName& name : kHostileNames) {
        SCOPED_TRACE(name.what);
        // Judged by the program's name, not the host's: BAD.NC is asked for although its target
        // holds 0xFF, while the name with 0x81 is passed over.
        if (!std::all_of(name.program.begin(), name.program.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        const BatchResult file = run({"history", "--file", name.program});
        ASSERT_EQ(file.exitCode, 0) << file.err;
        ASSERT_EQ(file.outLines().size(), 1u) << file.out;
        EXPECT_FALSE(holdsTerminalControl(file.out)) << file.out;
    }
}

// Whether output goes to a terminal can change what is written, so this test needs a real one. The
// manifest shows the difference: it must be harmless here, yet carry raw bytes when sha256sum
// reads it from a pipe.
TEST_F(BatchHistoryTextTest, hostileNames_aRealTerminalReceivesNoControlByte)
{
    recordHostileCopy();
    // script gives vorpel-batch a terminal of its own and hands back what reached it; the
    // terminal turns each line feed into CR LF, so CR LF is the one control expected.
    for (const std::string& args : {std::string("history"), std::string("history --manifest"),
                                    "history --file " + quoted(kHostileNames[1].program)}) {
        // All three commands show the escape character somewhere, the --file one because it asks
        // for entry 1. That is why one check for \x1B serves them all.
        SCOPED_TRACE(args);
        // Two shells read this command: the outer one starts script, and script hands the text
        // after -c to another. batchCommand has quoted its paths for the inner shell, and the
        // whole is quoted again for the outer. The typescript goes to /dev/null, as the output is
        // taken from the pipe.
        const CommandResult captured =
            shell("script -q -e -c " + quoted(batchCommand(args)) + " /dev/null </dev/null");
        std::string text = captured.out;
        // Only the CR goes, and the line feed stays. A raw carriage return out of C\rR.NC has no
        // line feed after it, so it would be left in place and found by the check below.
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n"))
            text.erase(at, 1);
        EXPECT_FALSE(holdsTerminalControl(text)) << text;
        // What reached the terminal is the answer, its hostile bytes made visible.
        EXPECT_THAT(text, HasSubstr("\\x1B")) << text;
    }
}

// JSON has its own escapes, so the terminal's visible form must not get into it: a reader has to
// be able to rebuild the stored bytes exactly.
TEST_F(BatchHistoryTextTest, hostileNames_jsonIsValidAndGivesBackEveryStoredByte)
{
    const std::string destination = recordHostileCopy();
    const BatchResult json = run({"history", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    ASSERT_TRUE(validJson(json.out)) << json.out;
    EXPECT_THAT(json.out, HasSubstr("\"formatVersion\":1"));
    // The real character, escaped the JSON way; the name as listed, never upper-cased.
    EXPECT_THAT(json.out, HasSubstr("e\\u001b[31mx.nc"));
    // Two backslashes before x1B would be JSON for the literal text \x1B, which is the form meant
    // for terminals and no longer the stored byte.
    EXPECT_THAT(json.out, Not(HasSubstr("\\\\x1B")));

    // One file's transfers, its own members under "file" in key order.
    const BatchResult file = run({"history", "--file", kHostileNames[1].program, "--json"});
    EXPECT_EQ(file.exitCode, 0) << file.err;
    EXPECT_TRUE(validJson(file.out)) << file.out;
    // fileCount is that of the whole transfer, here 8, and not the one file that was asked for.
    // The match runs over the end of "file" into the next members, so it checks their order too.
    EXPECT_THAT(
        file.out,
        HasSubstr("x.nc\"},\"fileCount\":" + std::to_string(kHostileNames.size()) + ",\"id\":1,"));

    // A reader rebuilds each stored field from its text, or from its Hex companion where the
    // bytes are not text in their encoding.
    const std::string path = host("out.json");
    std::ofstream(path, std::ios::binary) << json.out;
    const CommandResult fields =
        shell("python3 -c "
              + quoted("import json,sys\n"
                       "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                       "t=d['transfers'][0]\n"
                       "def b(o,k,enc):\n"
                       "  return o[k+'Hex'] if k+'Hex' in o else o[k].encode(enc).hex()\n"
                       "print(b(t,'destinationHost','utf-8'))\n"
                       "print(b(t,'invocation','utf-8'))\n"
                       "for f in t['files']:\n"
                       "  print(b(f,'target','utf-8'), b(f,'path','cp932'))\n")
              + " " + quoted(path));
    ASSERT_EQ(fields.exitCode, 0) << fields.out;
    // In the order the script prints: destination, invocation, then target and path for each file
    // as recorded. Comparing the whole output also catches a missing, extra or misplaced file.
    std::string expected =
        hexOf(destination) + "\n" + hexOf("vorpel-batch copy 'a\nb' \xff") + "\n";
    for (const HostileName& name : kHostileNames)
        expected += hexOf(destination + "/" + name.host) + " " + hexOf(name.program) + "\n";
    EXPECT_EQ(fields.out, expected);
}

// sha256sum undoes its own escapes for a line feed or backslash in a name but knows nothing of
// \x1B. In a pipe the manifest must therefore hold the escape byte itself, unlike on a terminal.
TEST_F(BatchHistoryTextTest, hostileNames_manifestIsCheckedBySha256sumLineByLine)
{
    const std::string destination = recordHostileCopy();
    const CommandResult manifest = shell(batchCommand("history --manifest"));
    ASSERT_EQ(manifest.exitCode, 0);
    std::ofstream(host("manifest"), std::ios::binary) << manifest.out;

    // The names in the manifest are relative to the destination, so sha256sum has to run inside
    // it. The manifest lies outside, where it cannot be taken for a copied file.
    const CommandResult checked =
        shell("cd " + quoted(destination) + " && sha256sum -c " + quoted(host("manifest")));
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
    std::size_t lines = 0;
    // A success alone would not show that every file was listed. Eight names must give eight line
    // feeds, so the one inside a name has to be escaped rather than written.
    for (const char c : manifest.out)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, kHostileNames.size()) << manifest.out;

    // The counter-check, on the file with a line feed in its name: its failure proves that the
    // escaped name really led sha256sum to that file.
    std::ofstream(destination + "/" + kHostileNames[0].host, std::ios::binary) << "changed";
    const CommandResult failed =
        shell("cd " + quoted(destination) + " && sha256sum -c " + quoted(host("manifest")));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(failed.out, HasSubstr("FAILED"));
}

// Two sources in one transfer end at o1.nc, and the later overwrites the earlier. Listing both
// digests would make sha256sum fail on a file that is in order.
TEST_F(BatchHistoryTextTest, manifest_namesEachTargetOnceWithWhatWasWrittenToItLast)
{
    tree.mkdir("d/m3");
    std::ofstream(host("d/m3/o1.nc"), std::ios::binary) << "second\r\n";
    std::ofstream(host("d/m3/o2.nc"), std::ios::binary) << "other\r\n";
    TransferRecord record;
    record.timeMs = 1'790'000'000'000;
    record.user = "ann";
    record.machine = "cell";
    record.command = "copy";
    record.invocation = "vorpel";
    record.listProgram = "C:\\JOB.LST";
    record.listHost = host("c/job.lst");
    record.destinationProgram = "D:\\M3";
    record.destinationHost = host("d/m3");
    // Rows 0 and 2 share a target. The disk holds "second", so the digest of row 2 is the one that
    // can match.
    record.files = {
        {"C:\\A\\O1.NC", host("c/a/o1.nc"), host("d/m3/o1.nc"), 8, 0, sha256Hex("first\r\n")},
        {"C:\\O2.NC", host("c/o2.nc"), host("d/m3/o2.nc"), 7, 0, sha256Hex("other\r\n")},
        {"C:\\B\\O1.NC", host("c/b/o1.nc"), host("d/m3/o1.nc"), 8, 0, sha256Hex("second\r\n")},
    };
    TransferHistory(*history).add(record);

    const BatchResult manifest = run({"history", "--manifest"});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.err;
    // o1.nc keeps the place of its first row but takes the digest of its last, and so comes before
    // o2.nc.
    EXPECT_EQ(manifest.outLines(),
              (std::vector<std::string>{sha256Hex("second\r\n") + "  o1.nc",
                                        sha256Hex("other\r\n") + "  o2.nc"}));
    std::ofstream(host("manifest"), std::ios::binary) << manifest.out;
    const CommandResult checked =
        shell("cd " + quoted(host("d/m3")) + " && sha256sum -c " + quoted(host("manifest")));
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
}

// A history written by something else than this program, or damaged: the tables without their
// NOT NULL constraints, so that any value can be put where the history always writes one.
class DamagedHistoryTest : public BatchHistoryTextTest {
protected:
    // A fresh database holding one copy of a.nc and b.nc to d/m3, whole.
    void makeHistory()
    {
        // SetUp calls this once and the damage test again for each case, so an earlier connection
        // is closed before its file is deleted under it.
        if (db_)
            sqlite3_close(db_);
        // The whole folder goes, so that no side file of the old database is left to be applied to
        // the new one.
        std::filesystem::remove_all(host("state"));
        std::filesystem::create_directories(host("state/vorpel"));
        ASSERT_EQ(sqlite3_open(history->path.c_str(), &db_), SQLITE_OK);
        execute("CREATE TABLE schema_version(version INTEGER);"
                "INSERT INTO schema_version VALUES(2);"
                "CREATE TABLE transfers(id INTEGER PRIMARY KEY, time_ms INTEGER, user TEXT,"
                " machine TEXT, command TEXT, invocation TEXT, list_program BLOB, list_host BLOB,"
                " list_sha256 TEXT, destination_program BLOB, destination_host BLOB,"
                " destination_sha256 TEXT);"
                "CREATE TABLE transfer_files(transfer_id INTEGER, position INTEGER,"
                " program_path BLOB, name_key BLOB, source_host BLOB, target_host BLOB,"
                " size INTEGER, modified_ns INTEGER, sha256 TEXT,"
                " PRIMARY KEY(transfer_id, position));");
        std::filesystem::create_directories(host("d/m3"));
        std::ofstream(host("d/m3/a.nc"), std::ios::binary) << "a\r\n";
        std::ofstream(host("d/m3/b.nc"), std::ios::binary) << "b\r\n";
        // The paths become SQL literals as they are, so they must hold no single quote. The key is
        // cast because SQLite never finds a TEXT value equal to a BLOB, and a column declared BLOB
        // would keep the plain literal as TEXT.
        execute("INSERT INTO transfers VALUES(1, 1790000000000, 'ann', 'cell', 'copy', 'vorpel',"
                " 'C:\\JOB.LST', '"
                + host("c/job.lst") + "', NULL, 'D:\\M3', '" + host("d/m3")
                + "', NULL);"
                  "INSERT INTO transfer_files VALUES(1, 0, 'C:\\A.NC', CAST('A.NC' AS BLOB), '"
                + host("c/a.nc") + "', '" + host("d/m3/a.nc") + "', 3, 0, '" + sha256Hex("a\r\n")
                + "');"
                  "INSERT INTO transfer_files VALUES(1, 1, 'C:\\B.NC', CAST('B.NC' AS BLOB), '"
                + host("c/b.nc") + "', '" + host("d/m3/b.nc") + "', 3, 0, '" + sha256Hex("b\r\n")
                + "');");
    }
    void TearDown() override { sqlite3_close(db_); }
    void SetUp() override { makeHistory(); }

    void execute(const std::string& sql)
    {
        char* message = nullptr;
        // ASSERT leaves only this function; a caller goes on after a failed statement, though the
        // test is marked as failed.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
    }

    // Stays open while the program reads the same file. Each statement outside a transaction
    // commits by itself, so a change is visible to other connections once execute returns.
    sqlite3* db_ = nullptr;
};

struct Damage {
    const char* what;
    std::string sql;
    // The name expected both in the error text and, as the sole entry, in the "damaged" array of
    // the JSON.
    const char* column;
    bool fileRow; // the damage is b.nc's row; a's line stays checkable
};

// Position 1 is b.nc's row; the updates of transfers need no WHERE, as there is one transfer.
// Column types matter here: the number 12345 is stored in the TEXT column as five characters,
// 'big' stays text in the INTEGER column, and 42 stays a number in the BLOB column. No case
// touches name_key.
const std::vector<Damage> kDamages = {
    {"digest not hex", "UPDATE transfer_files SET sha256 = 'not a digest' WHERE position = 1",
     "sha256", true},
    {"digest upper-case", "UPDATE transfer_files SET sha256 = upper(sha256) WHERE position = 1",
     "sha256", true},
    {"digest cut short", "UPDATE transfer_files SET sha256 = substr(sha256, 2) WHERE position = 1",
     "sha256", true},
    {"digest a number", "UPDATE transfer_files SET sha256 = 12345 WHERE position = 1", "sha256",
     true},
    {"size text", "UPDATE transfer_files SET size = 'big' WHERE position = 1", "size", true},
    {"program path NULL", "UPDATE transfer_files SET program_path = NULL WHERE position = 1",
     "program_path", true},
    {"copy target NULL", "UPDATE transfer_files SET target_host = NULL WHERE position = 1",
     "target_host", true},
    {"time NULL", "UPDATE transfers SET time_ms = NULL", "time_ms", false},
    {"list path a number", "UPDATE transfers SET list_program = 42", "list_program", false},
    {"command unknown", "UPDATE transfers SET command = 'wipe'", "command", false},
};

TEST_F(DamagedHistoryTest, aDamagedRow_isToldInEveryOutputAndNeverVouchedFor)
{
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        // Each case starts from a whole history. Otherwise the damages would add up, and "damaged"
        // would name more than the one column.
        makeHistory();
        execute(damage.sql);
        const std::string badDigest = "not a digest";

        // The listing shows transfers, not their files.
        const BatchResult listing = run({"history"});
        // A plain listing still succeeds when the damage lies in a file's row; damage in the
        // transfer's own row makes it fail.
        EXPECT_EQ(listing.exitCode, damage.fileRow ? 0 : 1) << listing.err;
        const BatchResult json = run({"history", "--json"});
        EXPECT_EQ(json.exitCode, 1) << json.err;
        EXPECT_THAT(json.err, HasSubstr(damage.column));
        EXPECT_TRUE(validJson(json.out)) << json.out;
        EXPECT_THAT(json.out, HasSubstr(std::string("\"damaged\":[\"") + damage.column + "\"]"));
        EXPECT_THAT(json.out, Not(HasSubstr(badDigest)));
        // The failure is told inside the document as well, which must stay complete and valid
        // although a row could not be read as it should.
        EXPECT_THAT(json.out, HasSubstr("\"exitCode\":1}"));

        const BatchResult file = run({"history", "--file", "B.NC"});
        if (damage.fileRow) {
            EXPECT_EQ(file.exitCode, 1);
            EXPECT_THAT(file.out, HasSubstr("壊れた記録"));
        }

        const BatchResult manifest = run({"history", "--manifest"});
        EXPECT_EQ(manifest.exitCode, 1);
        EXPECT_THAT(manifest.err, HasSubstr("壊れています"));
        EXPECT_THAT(manifest.out, Not(HasSubstr("b.nc")));
        EXPECT_THAT(manifest.out, Not(HasSubstr(badDigest)));
        // One bad file row costs only its own line, so a.nc can still be checked. A bad transfer
        // row puts all its files in doubt, and nothing is written that sha256sum could confirm.
        if (damage.fileRow)
            EXPECT_EQ(manifest.outLines(),
                      (std::vector<std::string>{sha256Hex("a\r\n") + "  a.nc"}));
        else
            EXPECT_EQ(manifest.out, "");
    }
}

TEST_F(BatchHistoryTextTest, jsonErrors_areDocumentsWithTheirFormatVersion)
{
    // February has no 31st, so the date has the right form but cannot exist. That is a usage error
    // with exit code 2, apart from the 1 of a failing history.
    const BatchResult usage = run({"history", "--json", "--since", "2026-02-31"});
    EXPECT_EQ(usage.exitCode, 2);
    ASSERT_TRUE(validJson(usage.out)) << usage.out;
    EXPECT_THAT(usage.out, HasSubstr("\"formatVersion\":1"));
    EXPECT_THAT(usage.out, HasSubstr("\"exitCode\":2"));
    EXPECT_THAT(usage.out, HasSubstr("\"error\":\"--since"));

    // The history's place holds a folder: a database error, as a document too.
    tree.mkdir("state/vorpel/history.sqlite3");
    const BatchResult database = run({"history", "--json"});
    EXPECT_EQ(database.exitCode, 1);
    ASSERT_TRUE(validJson(database.out)) << database.out;
    EXPECT_THAT(database.out, HasSubstr("\"formatVersion\":1"));
    EXPECT_THAT(database.out, HasSubstr("\"exitCode\":1"));
    EXPECT_THAT(database.out, HasSubstr("フォルダ"));
}

} // namespace
} // namespace vorpel::test
