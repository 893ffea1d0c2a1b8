/*
 * Exercises the transfer history kept in an SQLite file: adding records, finding them by file name
 * or destination, bringing older schemas up to date, and reading without writing. The fixture
 * gives each test its own folder and builds old databases with plain SQL, so the history meets
 * files it did not make itself. Opening a TransferHistory migrates the database, while
 * openForReading must leave it byte for byte as it was. A destination is matched by its identity
 * where the record holds one, otherwise by host path. The last test derives the database's path
 * from the environment.
 */
#include "system/HomeFolder.h"
#include "system/TransferHistory.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <sqlite3.h>
#include <thread>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

// The record has one file and no identities, so it can be found by host path or name alone. The
// writer number goes into invocation only, which lets the test with two writers tell whose record
// is whose.
TransferRecord copyOf(const std::string& name, const std::string& sha256, int writer = 0)
{
    TransferRecord record;
    record.command = "copy";
    record.invocation = "writer " + std::to_string(writer);
    record.listProgram = "C:\\JOB.LST";
    record.listHost = "/nc/job.lst";
    record.destinationProgram = "D:\\M3";
    record.destinationHost = "/m3";
    record.files.push_back(
        RecordedFile{"C:\\NC\\" + name, "/nc/" + name, "/m3/" + name, 4, 7, sha256});
    return record;
}

class TransferHistoryTest : public ::testing::Test {
protected:
    HistoryPlace place() const
    {
        return HistoryPlace{(tree.root() / "state/history.sqlite3").string()};
    }

    // The database as the first release wrote it: its tables, no indexes, version 1, with one
    // copy of O1000.NC in it.
    void makeFirstSchema()
    {
        // sqlite3_open creates a missing database file but not a missing folder, so the folder has
        // to come first.
        tree.mkdir("state");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(place().path.c_str(), &db), SQLITE_OK);
        // SQLite never treats a text and a blob with the same bytes as equal, so the paths are
        // given as X'...' literals to be stored as blobs.
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE schema_version(version INTEGER NOT NULL);"
                         "INSERT INTO schema_version VALUES(1);"
                         "CREATE TABLE transfers(id INTEGER PRIMARY KEY, time_ms INTEGER NOT "
                         "NULL, user TEXT NOT NULL, machine TEXT NOT NULL, command TEXT NOT "
                         "NULL, invocation TEXT NOT NULL, list_program BLOB NOT NULL, list_host "
                         "BLOB NOT NULL, list_sha256 TEXT, destination_program BLOB NOT NULL, "
                         "destination_host BLOB NOT NULL, destination_sha256 TEXT);"
                         "CREATE TABLE transfer_files(transfer_id INTEGER NOT NULL REFERENCES "
                         "transfers(id) ON DELETE CASCADE, position INTEGER NOT NULL, "
                         "program_path BLOB NOT NULL, name_key BLOB NOT NULL, source_host BLOB "
                         "NOT NULL, target_host BLOB, size INTEGER NOT NULL, modified_ns "
                         "INTEGER NOT NULL, sha256 TEXT, PRIMARY KEY(transfer_id, position));"
                         "INSERT INTO transfers VALUES(1, 1000, 'ann', 'office', 'copy', "
                         "'vorpel', X'433A5C4A4F422E4C5354', X'2F6A6F622E6C7374', NULL, "
                         "X'443A5C4D33', X'2F6D33', NULL);"
                         "INSERT INTO transfer_files VALUES(1, 0, X'433A5C4E435C4F313030302E4E43',"
                         " X'4F313030302E4E43', X'2F6E632F4F313030302E4E43',"
                         " X'2F6D332F4F313030302E4E43', 4, 7, 'old');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closed here so that the history under test opens a finished file with no other
        // connection on it.
        sqlite3_close(db);
    }

    // The database as the second schema left it: the first's tables and rows, its indexes,
    // version 2; no identity columns.
    void makeSecondSchema()
    {
        // Builds on the first schema, so ann's transfer is also the one that tests of version 2
        // look for.
        makeFirstSchema();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(place().path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE INDEX transfer_files_by_name ON transfer_files(name_key, "
                         "transfer_id);"
                         "CREATE INDEX transfer_files_by_target ON transfer_files(target_host, "
                         "transfer_id);"
                         "CREATE INDEX transfers_by_time ON transfers(time_ms);"
                         "CREATE INDEX transfers_by_destination ON transfers(destination_host, id);"
                         "CREATE INDEX transfers_by_list ON transfers(list_host, id);"
                         "UPDATE schema_version SET version = 2;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }

    TempTree tree;
};

// Both sticks have the same folder inside, so only the volume tells them apart; a match on the
// folder alone would mix them up.
const PathIdentity kStick{"uuid:1234-ABCD", "/M3"};
const PathIdentity kOtherStick{"uuid:9999-0000", "/M3"};

// A copy of name to the stick's folder M3, mounted at mountPoint.
TransferRecord copyToStick(const std::string& mountPoint, const PathIdentity& stick,
                           const std::string& name, const std::string& sha256)
{
    // Starts from copyOf and replaces the paths of folder and file together with their identities,
    // so the two levels agree. With /media/user/USB and O1.NC the target is
    // /media/user/USB/M3/O1.NC, while its identity is derived from the stick and does not change
    // with the mount point.
    TransferRecord record = copyOf(name, sha256);
    record.destinationHost = mountPoint + "/M3";
    record.destinationIdentity = stick;
    record.files[0].targetHost = mountPoint + "/M3/" + name;
    record.files[0].targetIdentity = childIdentity(stick, name);
    return record;
}

// Passing std::nullopt asks for a match by host path alone.
HistoryFilter toDestination(const std::string& host, std::optional<PathIdentity> identity)
{
    HistoryFilter filter;
    filter.destinationHost = host;
    filter.destinationIdentity = std::move(identity);
    return filter;
}

TEST_F(TransferHistoryTest, twoWritersAtOnce_bothHaveEveryRecordKept)
{
    constexpr int kEach = 40;
    auto writer = [&](int id) {
        // Each call gets only the place and a record, so the threads share no history object and
        // meet in the database itself. A result of std::nullopt means the record was kept; a text
        // would be the failure.
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(recordTransfer(place(), copyOf("O" + std::to_string(i) + ".NC", "aa", id)),
                      std::nullopt);
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();

    TransferHistory history(place());
    // The second argument asks for the files of each transfer as well; without it, files stays
    // empty and fileCount alone tells how many there are.
    const std::vector<TransferRecord> all = history.transfers({}, true);
    ASSERT_EQ(all.size(), 2u * kEach);
    int fromFirst = 0;
    for (const TransferRecord& record : all) {
        ASSERT_EQ(record.files.size(), 1u);
        fromFirst += record.invocation == "writer 1" ? 1 : 0;
    }
    // With 80 records in all, 40 from the first writer leave 40 for the second, so neither lost a
    // record to the other.
    EXPECT_EQ(fromFirst, kEach);
}

TEST_F(TransferHistoryTest, aDatabaseOfTheFirstSchema_isMigratedWithItsRecordsKept)
{
    makeFirstSchema();

    // Constructing the history is what migrates the file; the checks below already see the new
    // version.
    TransferHistory history(place());

    EXPECT_EQ(history.schemaVersion(), TransferHistory::kSchemaVersion);
    HistoryFilter byName;
    byName.fileNameKey = "O1000.NC";
    const std::vector<FileTransfer> found = history.fileTransfers(byName);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].transfer.user, "ann");
    EXPECT_EQ(found[0].file.sha256, "old");
    EXPECT_EQ(history.lastSentTo("/m3/O1000.NC")->sha256, "old");
    // Adding after the migration shows that the old rows and the new columns work together: the
    // same target now has two records, and the later one must win.
    history.add(copyOf("O1000.NC", "new"));
    EXPECT_EQ(history.lastSentTo("/m3/O1000.NC")->sha256, "new");
}

TEST_F(TransferHistoryTest, aDatabaseOfANewerVersion_isRefusedAndLeftAsItWas)
{
    tree.mkdir("state");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(place().path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE schema_version(version INTEGER NOT NULL);"
                           "INSERT INTO schema_version VALUES(99);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // The failure comes back as a text and not as an exception, so a caller can report it and
    // carry on.
    const std::optional<std::string> failure = recordTransfer(place(), copyOf("A.NC", "aa"));

    ASSERT_TRUE(failure.has_value());
    EXPECT_THAT(*failure, HasSubstr("新しい"));
    ASSERT_EQ(sqlite3_open(place().path.c_str(), &db), SQLITE_OK);
    // Starts at -1 so that a query that never reaches the callback cannot pass for a count.
    int tables = -1;
    sqlite3_exec(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &tables, nullptr);
    sqlite3_close(db);
    // Only schema_version is there. A migration that had started before looking at the version
    // would have left more tables.
    EXPECT_EQ(tables, 1);
}

TEST_F(TransferHistoryTest, readingADatabaseOfTheFirstSchema_readsItAsItIsWithoutWriting)
{
    makeFirstSchema();
    // The whole file is kept as bytes, so even a change that no query would show is caught below.
    const std::string before = tree.read("state/history.sqlite3");
    {
        // The inner scope ends the reader before the file is compared and the folder searched for
        // -wal and -shm files, which SQLite makes beside a database in WAL mode.
        const std::unique_ptr<TransferHistory> history = TransferHistory::openForReading(place());
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->schemaVersion(), 1);
        HistoryFilter byName;
        byName.fileNameKey = "O1000.NC";
        ASSERT_EQ(history->fileTransfers(byName).size(), 1u);
        EXPECT_EQ(history->lastSentTo("/m3/O1000.NC")->sha256, "old");
        ASSERT_EQ(history->transfers({}, true).size(), 1u);
    }
    EXPECT_EQ(tree.read("state/history.sqlite3"), before);
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "state/history.sqlite3-wal"));
    EXPECT_FALSE(std::filesystem::exists(tree.root() / "state/history.sqlite3-shm"));
}

TEST_F(TransferHistoryTest, readingANewerOrAnEmptyDatabase_refusesOrFindsNothing)
{
    tree.mkdir("state");
    tree.write("state/history.sqlite3", "");
    // SQLite takes a file of zero bytes for an empty database. There is no history in it to read,
    // so the answer is a null pointer and not an error.
    EXPECT_EQ(TransferHistory::openForReading(place()), nullptr);

    sqlite3* db = nullptr;
    // Opens the same empty file again and turns it into a database of version 99.
    ASSERT_EQ(sqlite3_open(place().path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE schema_version(version INTEGER NOT NULL);"
                           "INSERT INTO schema_version VALUES(99);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = tree.read("state/history.sqlite3");
    // Caught by hand because the message is checked too: it has to name the version found.
    // Reaching ADD_FAILURE means that nothing was thrown.
    try {
        TransferHistory::openForReading(place());
        ADD_FAILURE() << "a newer database was read";
    } catch (const HistoryError& error) {
        EXPECT_THAT(error.what(), HasSubstr("新しい Vorpel のものです (版 99)"));
    }
    EXPECT_EQ(tree.read("state/history.sqlite3"), before);
}

TEST_F(TransferHistoryTest, aDestinationReachedAnotherWay_isFoundByWhatItIs)
{
    TransferHistory history(place());
    history.add(copyToStick("/media/user/USB", kStick, "O1.NC", "first"));
    history.add(copyToStick("/media/user/USB", kOtherStick, "O2.NC", "other stick"));

    // The next day the stick is at USB1; another stick took its old mount point.
    const std::vector<TransferRecord> nextDay =
        history.transfers(toDestination("/media/user/USB1/M3", kStick), true);
    // No record holds a path under USB1, so this one can only have been found by the stick's
    // identity. It brings the first stick's file and not the other's.
    ASSERT_EQ(nextDay.size(), 1u);
    EXPECT_EQ(nextDay[0].files[0].sha256, "first");
    EXPECT_EQ(nextDay[0].destinationIdentity, kStick);
    EXPECT_EQ(nextDay[0].files[0].targetIdentity, childIdentity(kStick, "O1.NC"));
    const std::vector<TransferRecord> oldPlace =
        history.transfers(toDestination("/media/user/USB/M3", kOtherStick), false);
    // Both records were sent to /media/user/USB/M3, yet only the other stick's is found: a
    // recorded identity that differs outweighs an equal host path. The files were not asked for,
    // so the list is empty while fileCount is still 1.
    ASSERT_EQ(oldPlace.size(), 1u);
    EXPECT_EQ(oldPlace[0].files.size(), 0u);
    EXPECT_EQ(oldPlace[0].fileCount, 1u);

    EXPECT_EQ(
        history.lastSentTo("/media/user/USB1/M3/O1.NC", childIdentity(kStick, "O1.NC"))->sha256,
        "first");
    // This very host path is on record, but for the first stick. Falling back to the path here
    // would claim that the other stick holds a file it never got.
    EXPECT_EQ(history.lastSentTo("/media/user/USB/M3/O1.NC", childIdentity(kOtherStick, "O1.NC")),
              std::nullopt);
    // Without an identity (the folder is gone), the host path is all there is to go by.
    EXPECT_EQ(history.transfers(toDestination("/media/user/USB/M3", std::nullopt), false).size(),
              2u);
}

TEST_F(TransferHistoryTest, aDatabaseOfTheSecondSchema_isMigratedAndItsRecordsFoundByHostPath)
{
    makeSecondSchema();

    TransferHistory history(place());

    // Written as a number, so raising the schema version makes someone look at this test again.
    EXPECT_EQ(history.schemaVersion(), 3);
    const PathIdentity m3{"dev:0:40", "/m3"};
    // The old record holds no identity: it is found by the host path it was sent to.
    const std::vector<TransferRecord> old = history.transfers(toDestination("/m3", m3), true);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].user, "ann");
    // The migration cannot know what /m3 was at the time, so the identity stays empty, and an
    // empty one must not count as a mismatch.
    EXPECT_EQ(old[0].destinationIdentity, PathIdentity{});
    EXPECT_EQ(history.lastSentTo("/m3/O1000.NC", childIdentity(m3, "O1000.NC"))->sha256, "old");

    TransferRecord record = copyOf("O1000.NC", "new");
    record.destinationIdentity = m3;
    record.files[0].targetIdentity = childIdentity(m3, "O1000.NC");
    history.add(record);
    // Nothing was sent to /elsewhere, so only the identity can lead to the new record.
    EXPECT_EQ(history.lastSentTo("/elsewhere/O1000.NC", childIdentity(m3, "O1000.NC"))->sha256,
              "new");
    // The old record has neither this path nor an identity, so one is found here. Under /m3 below
    // there are two: the old one by path and the new one by identity.
    EXPECT_EQ(history.transfers(toDestination("/elsewhere", m3), false).size(), 1u);
    EXPECT_EQ(history.transfers(toDestination("/m3", m3), false).size(), 2u);
}

TEST_F(TransferHistoryTest, readingADatabaseOfTheSecondSchema_findsByHostPathWithoutWriting)
{
    makeSecondSchema();
    const std::string before = tree.read("state/history.sqlite3");
    {
        const std::unique_ptr<TransferHistory> history = TransferHistory::openForReading(place());
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->schemaVersion(), 2);
        const PathIdentity m3{"dev:0:40", "/m3"};
        // Version 2 has no identity columns and reading may not add them, so the query has to do
        // without them although the filter gives an identity.
        const std::vector<TransferRecord> found =
            history->transfers(toDestination("/m3", m3), true);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].files[0].targetIdentity, PathIdentity{});
        EXPECT_EQ(history->lastSentTo("/m3/O1000.NC", childIdentity(m3, "O1000.NC"))->sha256,
                  "old");
        // Name and destination are set together, so the host path fallback is tried in combination
        // with another condition as well.
        HistoryFilter byName;
        byName.fileNameKey = "O1000.NC";
        byName.destinationHost = "/m3";
        byName.destinationIdentity = m3;
        EXPECT_EQ(history->fileTransfers(byName).size(), 1u);
    }
    EXPECT_EQ(tree.read("state/history.sqlite3"), before);
}

TEST(HistoryPathTest, theStateFolder_orTheHomeFolder_andNoneWithoutHome)
{
    struct Case {
        const char* xdgStateHome;
        const char* home; // the HOME variable
        const char* path;
    };
    // An absolute XDG_STATE_HOME wins, even without HOME. A relative or empty one is passed over
    // for .local/state under HOME, where a slash at the end of HOME is not doubled. A relative
    // HOME counts as none, and an empty path means there is no place.
    const Case cases[] = {
        {"/var/state", "/home/ann", "/var/state/vorpel/history.sqlite3"},
        {nullptr, "/home/ann/", "/home/ann/.local/state/vorpel/history.sqlite3"},
        {"state", "/home/ann", "/home/ann/.local/state/vorpel/history.sqlite3"},
        {"", "/home/ann", "/home/ann/.local/state/vorpel/history.sqlite3"},
        // Without HOME there is no place for the history, though drive C: falls back to "/".
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"/var/state", nullptr, "/var/state/vorpel/history.sqlite3"},
        {nullptr, "home/ann", ""},
    };
    for (const Case& c : cases) {
        // Null is shown as (unset), so the trace of a failing case tells an unset variable from an
        // empty one.
        SCOPED_TRACE(::testing::Message() << (c.xdgStateHome ? c.xdgStateHome : "(unset)") << ", "
                                          << (c.home ? c.home : "(unset)"));
        EXPECT_EQ(historyPathFrom(c.xdgStateHome, c.home), c.path);
    }
}

} // namespace
} // namespace vorpel::test
