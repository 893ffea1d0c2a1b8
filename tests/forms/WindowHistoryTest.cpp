/*
 * Checks what copying and joining from the windows leave in the transfer history, an SQLite file.
 * The fixture lays out programs and a list file on a pretend C drive; copyTo() and joinTo() call
 * the windows' own button handlers, and recorded() reads the history back. A history that is
 * locked keeps the record pending for the next copy, and one that cannot be written costs a second
 * box, yet in both cases the command itself succeeds. Box answers are queued before each command,
 * in the order the boxes come up.
 */
#include "forms/CopyWindow.h"
#include "forms/JoinWindow.h"
#include "forms/ScanWindow.h"
#include "system/PendingRecords.h"
#include "system/Sha256.h"
#include "system/TransferHistory.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <gmock/gmock.h>
#include <sqlite3.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

class WindowHistoryTest : public SecondaryWindowTest {
protected:
    WindowHistoryTest()
    {
        // The windows are members, built before this body runs, so the place has to reach them
        // through the services object they were given.
        services->history = HistoryPlace{(tree.root() / "state/vorpel/history.sqlite3").string()};
        writeC("NC/A.NC", "a1\r\n");
        writeC("NC/B.NC", "b1\r\nb2\r\n");
        // The same two entries exist twice. The copy's record carries the hash of this file, while
        // the copy itself follows main.lines, as the spelling test shows by changing the lines
        // alone.
        writeC("JOB.LST", "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\n");
        main.lines = {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"};
        // The link file the main window has loaded (its LabeledEdit1).
        main.setLinkFileEditText("C:\\JOB.LST");
        tree.mkdir("c/OUT");
    }

    // The handler returns when the copy is over, so answers for its boxes must be queued before
    // this is called.
    void copyTo(const QString& destination)
    {
        form4.show();
        form4.LabeledEdit1->setText(destination);
        form4.Button1Click();
    }

    void joinTo(const QString& name)
    {
        // Takes the place of the scan that otherwise comes before a join. Paths are separated by
        // semicolons, with one after the last as well.
        main.appState.FoundFiles = "C:\\NC\\A.NC;C:\\NC\\B.NC;";
        plus.show();
        plus.ComboBox1->setEditText(name);
        plus.Button1Click();
    }

    // Opens the history anew on each call, so it shows what has reached the file. Records come
    // newest first: the first test finds the join at index 0 although the copy ran before it.
    std::vector<TransferRecord> recorded()
    {
        TransferHistory history(*services->history);
        return history.transfers({}, true);
    }

    // Must stay above form4, which is built with a reference to it.
    TForm2 form2{main, *services};
    TForm4 form4{main, *services, form2};
    TPlusForm plus{main, *services};
};

TEST_F(WindowHistoryTest, theWindowsCopyAndJoin_eachAddOneRecord)
{
    dialogs.expectMessage(DialogButton::Ok); // "ファイルをコピーしました。"
    copyTo(QStringLiteral("C:\\OUT"));
    dialogs.expectMessage(DialogButton::Ok); // "ファイル結合完了しました。"
    joinTo(QStringLiteral("C:\\OUT\\ALL.NC"));

    const std::vector<TransferRecord> records = recorded();
    ASSERT_EQ(records.size(), 2u);
    const TransferRecord& join = records[0];
    const TransferRecord& copy = records[1];
    EXPECT_EQ(copy.command, "copy");
    EXPECT_EQ(copy.invocation, "vorpel");
    EXPECT_EQ(copy.listProgram, "C:\\JOB.LST");
    EXPECT_EQ(copy.listSha256, sha256Hex(readC("JOB.LST")));
    EXPECT_EQ(copy.destinationHost, hostC("OUT"));
    ASSERT_EQ(copy.files.size(), 2u);
    EXPECT_EQ(copy.files[1].targetHost, hostC("OUT/B.NC"));
    EXPECT_EQ(copy.files[1].sha256, sha256Hex("b1\r\nb2\r\n"));
    EXPECT_EQ(join.command, "join");
    EXPECT_EQ(join.destinationProgram, "C:\\OUT\\ALL.NC");
    EXPECT_EQ(join.destinationSha256, sha256Hex(readC("OUT/ALL.NC")));
    ASSERT_EQ(join.files.size(), 2u);
    EXPECT_EQ(join.files[0].sha256, sha256Hex("a1\r\n"));
    // Nothing the user sees changes: the command's own box and nothing else.
    ASSERT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(WindowHistoryTest, theWindowsCopy_recordsEachFileAsSoonAsItIsWritten)
{
    writeC("OUT/B.NC", "old\r\n"); // asked about: the copy pauses between its two files
    std::vector<std::vector<std::string>> recordedAtEachBox;
    // Runs at each box, which makes the boxes sampling points: at the question about B.NC just
    // A.NC may be recorded, at the closing box both.
    dialogs.onMessage = [&](const MessageRequest&) {
        std::vector<std::string> paths;
        for (const TransferRecord& transfer : recorded()) {
            for (const RecordedFile& file : transfer.files)
                paths.push_back(file.programPath);
        }
        recordedAtEachBox.push_back(paths);
    };
    dialogs.expectMessage(DialogButton::Yes); // replace B.NC
    dialogs.expectMessage(DialogButton::Ok);  // "ファイルをコピーしました。"
    copyTo(QStringLiteral("C:\\OUT"));

    using Paths = std::vector<std::string>;
    EXPECT_EQ(recordedAtEachBox,
              (std::vector<Paths>{{"C:\\NC\\A.NC"}, {"C:\\NC\\A.NC", "C:\\NC\\B.NC"}}));
    // The files were added to one growing record; the copy did not start a record for each.
    ASSERT_EQ(recorded().size(), 1u);
}

TEST_F(WindowHistoryTest, aLockedHistory_keepsTheCopysRecordPendingSaysSoAndTheNextCopyAddsIt)
{
    {
        // Creates the database and closes it again, so that the lock below meets an existing
        // history.
        TransferHistory made(*services->history);
    }
    services->history->busyTimeoutMs = 0; // how long it waits is not what is tested
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(services->history->path.c_str(), &locker), SQLITE_OK);
    // Keeps other connections from writing until the COMMIT below. With a busy timeout of 0 the
    // copy's write gives up at once.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectMessage(DialogButton::Ok);
    copyTo(QStringLiteral("C:\\OUT"));
    // Released before recorded() opens the history and before the second copy.
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("ファイルをコピーしました。"));
    EXPECT_THAT(dialogs.messages[1].text.toStdString(),
                HasSubstr("転送履歴に今は書き込めません。"));
    // The record is kept beside the history, not in it, until a later command can add it.
    EXPECT_EQ(countPendingRecords(services->history->path), 1u);
    EXPECT_EQ(recorded().size(), 0u);

    services->history->busyTimeoutMs = 5000;
    // The first copy did write its files despite the lock, so this one has to ask about both.
    dialogs.expectMessage(DialogButton::Yes); // replace A.NC
    dialogs.expectMessage(DialogButton::Yes); // replace B.NC
    dialogs.expectMessage(DialogButton::Ok);
    copyTo(QStringLiteral("C:\\OUT"));
    const std::vector<TransferRecord> records = recorded();
    // The pending record and the new copy's own, each with two files.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].files.size(), 2u);
    EXPECT_EQ(records[1].files.size(), 2u);
    EXPECT_EQ(countPendingRecords(services->history->path), 0u);
}

TEST_F(WindowHistoryTest, aHistoryThatCannotBeWritten_isToldOnceAfterTheCommandsOwnBox)
{
    // With a plain file in the folder's place, nothing can be created beneath that path, neither
    // the history nor a pending record.
    tree.write("state/vorpel", "a file where the history's folder should be");
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "join" : "copy");
        // The count of two below is for each command, so the copy's boxes must not carry over into
        // the join's pass.
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok);
        dialogs.expectMessage(DialogButton::Ok);

        if (join)
            joinTo(QStringLiteral("C:\\OUT\\ALL.NC"));
        else
            copyTo(QStringLiteral("C:\\OUT"));

        EXPECT_EQ(readC(join ? "OUT/ALL.NC" : "OUT/B.NC"),
                  join ? "a1\r\nb1\r\nb2\r\n" : "b1\r\nb2\r\n");
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[0].text,
                  join ? QStringLiteral("ファイル結合完了しました。")
                       : QStringLiteral("ファイルをコピーしました。"));
        EXPECT_THAT(dialogs.messages[1].text.toStdString(),
                    HasSubstr("転送履歴を記録出来ませんでした。"));
        EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Warning);
    }
}

// The windows record each file as the list spells it, though the scan looks it up in capitals:
// small and mixed letters, a double-byte name whose trail byte is a small letter (0x83 0x61),
// and an escape sequence whose letters keep their case.
TEST_F(WindowHistoryTest, theWindowsCopyAndJoin_recordEachProgramPathAsTheListSpellsIt)
{
    // line goes into the list, listed is the path the record must hold, and host is the file's
    // name on disk in UTF-8, whose case may differ (MiXed.nC is stored as Mixed.Nc). The blank
    // before ";first" stays part of the listed path. The literals are split before "b.nc" because
    // 'b' is a hex digit and would be read into the \x escape.
    const struct {
        std::string line;
        std::string listed;
        std::string host; // under C:\NC
    } names[] = {
        {"file=c:\\nc\\o1.nc", "c:\\nc\\o1.nc", "o1.nc"},
        {"File=C:\\Nc\\MiXed.nC ;first", "C:\\Nc\\MiXed.nC ", "Mixed.Nc"},
        {"FILE=C:\\NC\\\x83\x61"
         "b.nc",
         "C:\\NC\\\x83\x61"
         "b.nc",
         "\xE3\x83\x82"
         "b.nc"},
        {"FILE=C:\\NC\\\x1b[31mred.nc", "C:\\NC\\\x1b[31mred.nc", "\x1b[31mred.nc"},
    };
    std::vector<std::string> lines;
    for (const auto& name : names) {
        // Each file contains its own listed path, so the hashes below also show that no two files
        // were mixed up.
        writeC("NC/" + name.host, name.listed + "\r\n");
        lines.push_back(name.line);
    }
    main.lines = lines;
    dialogs.expectMessage(DialogButton::Ok); // "ファイルをコピーしました。"
    copyTo(QStringLiteral("C:\\OUT"));
    form2.Timer1Timer();                     // the join command's scan
    dialogs.expectMessage(DialogButton::Ok); // "ファイル結合完了しました。"
    // joinTo() is not used here: it would set FoundFiles to A.NC and B.NC over the scan's result.
    plus.show();
    plus.ComboBox1->setEditText(QStringLiteral("C:\\OUT\\ALL.NC"));
    plus.Button1Click();

    const std::vector<TransferRecord> records = recorded();
    ASSERT_EQ(records.size(), 2u);
    for (const TransferRecord& record : records) {
        SCOPED_TRACE(record.command);
        ASSERT_EQ(record.files.size(), std::size(names));
        for (std::size_t i = 0; i < std::size(names); ++i) {
            EXPECT_EQ(record.files[i].programPath, names[i].listed);
            EXPECT_EQ(record.files[i].sourceHost, hostC("NC/" + names[i].host));
            EXPECT_EQ(record.files[i].sha256, sha256Hex(names[i].listed + "\r\n"));
        }
    }
    // The copy wrote each file under its own name, found through the capitals.
    EXPECT_EQ(readC("OUT/\xE3\x83\x82"
                    "b.nc"),
              names[2].listed + "\r\n");
}

} // namespace
} // namespace vorpel::test
