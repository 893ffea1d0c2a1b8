// A run's record written as the run goes, and the pending file that keeps what the history could
// not take at the time.
#include "system/TransferRecorder.h"
#include "system/PendingRecords.h"
#include "system/TransferHistory.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <thread>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

// The header of a run without any files; they are handed to the recorder one by one or as a whole
// list.
TransferRecord copyHeader(const std::string& invocation)
{
    TransferRecord record;
    record.command = "copy";
    record.invocation = invocation;
    record.listProgram = "C:\\JOB.LST";
    record.listHost = "/nc/job.lst";
    record.destinationProgram = "D:\\M3";
    record.destinationHost = "/m3";
    return record;
}

RecordedFile fileNamed(const std::string& name)
{
    // The hash is 64 characters long, the length of a SHA-256 in hexadecimal.
    return RecordedFile{"C:\\NC\\" + name,   "/nc/" + name, "/m3/" + name, 4, 7,
                        std::string(64, 'a')};
}

// A second connection holding the database's write lock, as another program's long transaction.
class WriteLock {
public:
    explicit WriteLock(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db_);
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow. BEGIN EXCLUSIVE takes the lock at once, while a plain BEGIN would wait
        // for the first statement that needs it.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() { release(); }
    // A copy would hold the same connection and close it a second time.
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void release()
    {
        // Tests release the lock early and the destructor calls this again, so the second call
        // must do nothing.
        if (!db_)
            return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

class TransferRecorderTest : public ::testing::Test {
protected:
    // The member tree is built before this body runs, so place() can be used here. The history is
    // closed again at the end of the body.
    TransferRecorderTest()
    {
        // A history that exists, so the lock below has a database to hold.
        TransferHistory made(place());
    }

    HistoryPlace place() const
    {
        // A short wait: the locked cases do not depend on how long it is.
        return HistoryPlace{(tree.root() / "state/history.sqlite3").string(), 50};
    }

    // The program paths of every recorded file, by transfer, oldest transfer first.
    std::vector<std::vector<std::string>> recorded() const
    {
        std::vector<std::vector<std::string>> transfers;
        // Opens a connection of its own each time, so it sees what has been committed and not what
        // a recorder still holds. The tests call it only when no WriteLock is held.
        const auto history = TransferHistory::openForReading(place());
        if (!history)
            return transfers;
        for (const TransferRecord& transfer : history->transfers({}, true)) {
            std::vector<std::string> names;
            for (const RecordedFile& file : transfer.files)
                names.push_back(file.programPath);
            // transfers() gives the newest first; inserting each at the front turns that round.
            transfers.insert(transfers.begin(), names);
        }
        return transfers;
    }

    bool pendingFileExists() const { return std::filesystem::exists(pendingPathOf(place().path)); }

    TempTree tree;
};

using Names = std::vector<std::vector<std::string>>;

TEST_F(TransferRecorderTest, eachFile_isInTheHistoryAsSoonAsItIsWritten)
{
    TransferRecorder recorder(place());
    recorder.begin(copyHeader("run"));
    EXPECT_EQ(recorded(), Names{}) << "no transfer before its first file";
    recorder.fileWritten(fileNamed("O1.NC"));
    EXPECT_EQ(recorded(), (Names{{"C:\\NC\\O1.NC"}}));
    recorder.fileWritten(fileNamed("O2.NC"));
    EXPECT_EQ(recorded(), (Names{{"C:\\NC\\O1.NC", "C:\\NC\\O2.NC"}}));
    recorder.end();
    EXPECT_EQ(recorder.fate(), RecordFate::Recorded);
    EXPECT_EQ(recorder.message(), "");
    EXPECT_FALSE(pendingFileExists());
}

TEST_F(TransferRecorderTest, lockedHistory_keepsTheRestPendingWithoutAskingAgain_andTellsOnce)
{
    std::vector<std::string> told;
    // told is declared before the recorder and so outlives it, which the captured reference needs.
    TransferRecorder recorder(place(), [&](const std::string& text) { told.push_back(text); });
    recorder.begin(copyHeader("run"));
    recorder.fileWritten(fileNamed("O1.NC"));
    WriteLock lock(place().path);
    // The lock is held, so O2 goes to the pending file after the short wait. This is the one
    // moment the user is told.
    recorder.fileWritten(fileNamed("O2.NC"));
    lock.release();
    // Free again, yet the run does not go back to it file by file.
    recorder.fileWritten(fileNamed("O3.NC"));
    EXPECT_EQ(recorded(), (Names{{"C:\\NC\\O1.NC"}}));
    EXPECT_EQ(recorder.fate(), RecordFate::Pending);
    // Two files are waiting but the count is 1: it counts transfers, not the pieces they were
    // written in.
    EXPECT_EQ(countPendingRecords(place().path), 1u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr(pendingPathOf(place().path)));
    // The mask drops special bits such as set-group-id. What is left must be 0600, since the file
    // holds paths and names of the user's work.
    EXPECT_EQ(std::filesystem::status(pendingPathOf(place().path)).permissions()
                  & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Its end tries once more: the files join the transfer already begun, in their order.
    recorder.end();
    // The fate can go back from Pending to Recorded, so it is final only after end().
    EXPECT_EQ(recorder.fate(), RecordFate::Recorded);
    EXPECT_EQ(recorded(), (Names{{"C:\\NC\\O1.NC", "C:\\NC\\O2.NC", "C:\\NC\\O3.NC"}}));
    EXPECT_FALSE(pendingFileExists());
}

TEST_F(TransferRecorderTest, wholeTransfer_isAddedInOneGo_orKeptPendingWhole)
{
    const std::vector<RecordedFile> files = {fileNamed("O1.NC"), fileNamed("O2.NC"),
                                             fileNamed("O3.NC")};
    const Names whole = {{"C:\\NC\\O1.NC", "C:\\NC\\O2.NC", "C:\\NC\\O3.NC"}};
    {
        TransferRecorder recorder(place());
        recorder.begin(copyHeader("free"));
        recorder.filesWritten(files);
        EXPECT_EQ(recorded(), whole);
        recorder.end();
        EXPECT_EQ(recorder.fate(), RecordFate::Recorded);
    }
    // The database goes together with its -wal and -shm files, since SQLite could apply a leftover
    // log to the new database of the same name. The recorder above is gone by now, so no
    // connection has them open.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(place().path + suffix);
    // Makes the database anew, because WriteLock needs one to lock.
    TransferHistory made(place());
    {
        // Locked: nothing of it reaches the history half-written; all of it waits, in order,
        // and the end adds it once the lock is gone.
        WriteLock lock(place().path);
        TransferRecorder recorder(place());
        recorder.begin(copyHeader("locked"));
        recorder.filesWritten(files);
        EXPECT_EQ(recorder.fate(), RecordFate::Pending);
        EXPECT_EQ(countPendingRecords(place().path), 1u);
        lock.release();
        // The lock is free but end() has not run, so an empty history shows that no part of the
        // transfer got in.
        EXPECT_EQ(recorded(), Names{});
        recorder.end();
        EXPECT_EQ(recorder.fate(), RecordFate::Recorded);
    }
    EXPECT_EQ(recorded(), whole);
    EXPECT_FALSE(pendingFileExists());
}

TEST_F(TransferRecorderTest, recordStillPendingAtTheEnd_isAddedByTheNextRun)
{
    {
        // Declared before the recorder and so released after it: end() and the recorder's
        // destructor both still meet the lock.
        WriteLock lock(place().path);
        TransferRecorder first(place());
        first.begin(copyHeader("first"));
        first.fileWritten(fileNamed("O1.NC"));
        first.fileWritten(fileNamed("O2.NC"));
        first.end();
        EXPECT_EQ(first.fate(), RecordFate::Pending);
        EXPECT_THAT(first.message(), HasSubstr("転送履歴に今は書き込めません。"));
    }
    EXPECT_EQ(recorded(), Names{});
    EXPECT_EQ(countPendingRecords(place().path), 1u);

    TransferRecorder next(place());
    // begin() already brings in what earlier runs left. The new run has written no file, so its
    // own transfer does not show up in the list.
    next.begin(copyHeader("next"));
    EXPECT_EQ(recorded(), (Names{{"C:\\NC\\O1.NC", "C:\\NC\\O2.NC"}}));
    EXPECT_FALSE(pendingFileExists());
    EXPECT_EQ(countPendingRecords(place().path), 0u);
}

TEST_F(TransferRecorderTest, twoRunsImportingAtOnce_addEachPendingTransferOnce)
{
    constexpr int kTransfers = 30;
    for (int i = 0; i < kTransfers; ++i) {
        // Each piece has its own run key, so the 30 pieces stand for 30 transfers.
        PendingTransfer piece{"run" + std::to_string(i), copyHeader("run " + std::to_string(i)), 0};
        piece.record.timeMs = 1000 + i;
        piece.record.files = {fileNamed("A.NC"), fileNamed("B.NC")};
        ASSERT_EQ(appendPendingPiece(place().path, piece), 0);
    }
    ASSERT_EQ(countPendingRecords(place().path), static_cast<std::size_t>(kTransfers));
    auto run = [&] {
        // Waits far longer than the fixture's place, so a run that finds the other one importing
        // waits for its turn and does not give up.
        TransferRecorder recorder(HistoryPlace{place().path, 5000});
        recorder.begin(copyHeader("importer"));
    };
    std::thread first(run);
    std::thread second(run);
    first.join();
    second.join();
    const Names names = recorded();
    // Exactly 30: more would mean that both runs added the same piece, fewer that one removed the
    // pending file before its content was stored. The importers write no files and so add no
    // transfer of their own.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kTransfers));
    for (const auto& files : names)
        EXPECT_EQ(files, (std::vector<std::string>{"C:\\NC\\A.NC", "C:\\NC\\B.NC"}));
    EXPECT_FALSE(pendingFileExists());
}

TEST_F(TransferRecorderTest, piecesAddedTwice_addNothingTheSecondTime)
{
    PendingTransfer piece{"run", copyHeader("run"), 0};
    piece.record.timeMs = 5;
    piece.record.user = "ann";
    piece.record.machine = "office";
    piece.record.files = {fileNamed("A.NC")};
    PendingTransfer second = piece;
    // firstPosition is the place of the piece's first file within its transfer. A.NC has 0, so
    // B.NC goes on at 1, and the shared run key joins both pieces into one transfer.
    second.firstPosition = 1;
    second.record.files = {fileNamed("B.NC")};
    TransferHistory history(place());
    history.addPending({piece, second});
    // The same pieces come again, as after a run that stopped between storing them and removing
    // the pending file. Run key and position show them as known, so the transfer keeps its two
    // files.
    history.addPending({piece, second});
    EXPECT_EQ(recorded(), (Names{{"C:\\NC\\A.NC", "C:\\NC\\B.NC"}}));
}

TEST_F(TransferRecorderTest, noPlaceForTheHistory_isLostAndSaid)
{
    TransferRecorder recorder(HistoryPlace{""});
    recorder.begin(copyHeader("run"));
    recorder.fileWritten(fileNamed("O1.NC"));
    recorder.end();
    EXPECT_EQ(recorder.fate(), RecordFate::Lost);
    EXPECT_THAT(recorder.message(), HasSubstr("転送履歴を記録出来ませんでした。"));
    // Without a path there is no place for a pending file either; a .pending in the working folder
    // would show that one was made from the empty path.
    EXPECT_FALSE(std::filesystem::exists(".pending"));
}

TEST(PendingRecordsTest, hostileBytesInEveryField_comeBackExactly)
{
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte.push_back(static_cast<char>(byte));
    // Empty text, an inner zero byte, line breaks, escape codes, bytes that are not UTF-8 and
    // every byte value once. The length 3 is given because a plain literal would end at its zero
    // byte.
    const std::vector<std::string> hostile = {
        "",
        std::string("a\0b", 3),
        "line\nFILE=D:\\X.NC\r\n",
        "VPR1VPR1\x04\x00\x00\x00",
        "\x1b[31m\x81\x5c\xff\xfe",
        everyByte,
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // The run key takes the same text, and 3 as first position shows that the number is kept
        // and not reset to 0.
        PendingTransfer piece{text, {}, 3};
        TransferRecord& record = piece.record;
        record.id = -1;
        record.timeMs = -42;
        // The added bar sets the header's texts apart from the file's, so a value read into the
        // wrong part shows up. The letters s, t, v and i do the same for the file's own fields.
        for (std::string* field :
             {&record.user, &record.machine, &record.command, &record.invocation,
              &record.listProgram, &record.listHost, &record.listSha256, &record.destinationProgram,
              &record.destinationHost, &record.destinationSha256,
              &record.destinationIdentity.volume, &record.destinationIdentity.inside})
            *field = text + "|";
        record.files = {RecordedFile{text, text + "s", text + "t", ~std::uint64_t{0}, -7, text,
                                     PathIdentity{text + "v", text + "i"}}};
        const std::vector<PendingTransfer> back = decodePendingPieces(encodePendingPiece(piece));
        // Exactly one piece also means that nothing inside a text was taken for the start of
        // another.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].runKey, piece.runKey);
        EXPECT_EQ(back[0].firstPosition, 3);
        EXPECT_EQ(back[0].record.id, -1);
        EXPECT_EQ(back[0].record.timeMs, -42);
        EXPECT_EQ(back[0].record.invocation, record.invocation);
        EXPECT_EQ(back[0].record.destinationHost, record.destinationHost);
        EXPECT_EQ(back[0].record.destinationIdentity, record.destinationIdentity);
        ASSERT_EQ(back[0].record.files.size(), 1u);
        const RecordedFile& file = back[0].record.files[0];
        EXPECT_EQ(file.programPath, text);
        EXPECT_EQ(file.sourceHost, text + "s");
        EXPECT_EQ(file.targetHost, text + "t");
        // The largest 64-bit value would not survive a narrower field, just as -7 below would not
        // survive an unsigned one.
        EXPECT_EQ(file.size, ~std::uint64_t{0});
        EXPECT_EQ(file.modifiedNs, -7);
        EXPECT_EQ(file.sha256, text);
        EXPECT_EQ(file.targetIdentity, (PathIdentity{text + "v", text + "i"}));
    }
}

TEST(PendingRecordsTest, pieceCutShort_isSkippedAndThePiecesAfterItRead)
{
    PendingTransfer first{"one", {}, 0};
    first.record.files = {RecordedFile{"C:\\A.NC", "/a", "/m/a", 1, 2, "x"}};
    PendingTransfer second{"two", {}, 0};
    second.record.files = {RecordedFile{"C:\\B.NC", "/b", "/m/b", 1, 2, "y"}};
    const std::string whole = encodePendingPiece(first);
    // The cuts run from a few bytes to one byte short of the whole, as an append that was broken
    // off may leave them.
    for (const std::size_t cut :
         {std::size_t{3}, std::size_t{6}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::vector<PendingTransfer> back =
            decodePendingPieces(whole.substr(0, cut) + encodePendingPiece(second));
        // The cut piece must vanish without a half-filled record, and without taking the second
        // one with it.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].runKey, "two");
    }
}

} // namespace
} // namespace vorpel::test
