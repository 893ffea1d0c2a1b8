/*
 * Exercises the SQLite wrapper on real database files in a temporary folder: what it refuses and
 * with which code and reason, what opening does to a file, how values survive storage, and when a
 * transaction takes effect. The fixture makes its databases with plain sqlite3 calls, so their
 * journal mode does not depend on the wrapper under test. Opening to write puts a database in WAL
 * mode, while opening read-only must leave the mode alone. Handles close by leaving their scope,
 * and checks on the file or folder often rely on that having happened first.
 */
#include "system/SqliteDatabase.h"
#include "system/FileErrorText.h"
#include "tests/support/TempTree.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

// The name given here turns up at the start of the reason for a damaged file, which is why the
// expected texts below begin with it.
SqliteOpening opening(SqliteAccess access, int busyTimeoutMs = 5000)
{
    SqliteOpening made;
    made.access = access;
    made.busyTimeoutMs = busyTimeoutMs;
    made.name = "テストのデータベース";
    return made;
}

// Returns -1 when the query gives no row, a value no real count can have.
std::int64_t rowCount(SqliteDatabase& database)
{
    SqliteStatement count = database.prepare("SELECT count(*) FROM t");
    return count.step() ? count.integer(0) : -1;
}

class SqliteDatabaseTest : public ::testing::Test {
protected:
    // A database with one table of one row, written in the journal mode given.
    std::string makeDatabase(const std::string& name, const char* journalMode)
    {
        const std::string path = (tree.root() / name).string();
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The journal mode is set before the table is created, so the table and its row are
        // already written in that mode.
        const std::string sql = std::string("PRAGMA journal_mode=") + journalMode
            + "; CREATE TABLE t(x); INSERT INTO t VALUES(1);";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closing the last connection to a WAL database moves its contents into the main file and
        // removes the side files, so tests start from one complete file.
        sqlite3_close(db);
        return path;
    }

    TempTree tree;
};

// Each way a database refuses: SQLite's code kept for matching, the reason in Japanese, and
// the file left as it was.
TEST_F(SqliteDatabaseTest, refusals_carryTheCodeAndTheJapaneseReasonAndLeaveTheFileAsItWas)
{
    // Making the file and acting on it are separate steps, so that its bytes can be recorded
    // between the two.
    struct Case {
        const char* name;
        std::function<std::string()> prepare; // makes the file, returns its path
        std::function<void(const std::string&)> act;
        int primaryCode;
        std::string reason;
    };
    // Set by the busy case's prepare step and released at the end of the loop; it must outlive
    // that step so that the lock is still held while act runs.
    sqlite3* locker = nullptr;
    const std::vector<Case> cases = {
        {"a write through a read-only handle (rollback journal)",
         [&] { return makeDatabase("delete.sqlite3", "DELETE"); },
         [](const std::string& path) {
             // Reading must work through this handle first, so the refusal that follows concerns
             // the write alone.
             SqliteDatabase database(path, opening(SqliteAccess::ReadOnly));
             EXPECT_TRUE(database.readOnly());
             EXPECT_EQ(rowCount(database), 1);
             database.execute("INSERT INTO t VALUES(2)");
         },
         SQLITE_READONLY, systemReasonText(EACCES)},
        {"a write through a read-only handle (WAL)",
         [&] { return makeDatabase("wal.sqlite3", "WAL"); },
         [](const std::string& path) {
             SqliteDatabase database(path, opening(SqliteAccess::ReadOnly));
             SqliteStatement insert = database.prepare("INSERT INTO t VALUES(?)");
             insert.bind(1, 2).step();
         },
         SQLITE_READONLY, systemReasonText(EACCES)},
        {"a write while another program holds the write lock",
         [&] {
             const std::string path = makeDatabase("busy.sqlite3", "WAL");
             EXPECT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE; INSERT INTO t VALUES(9);",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             return path;
         },
         [](const std::string& path) {
             // A timeout of 20 ms keeps the test short, since the lock is not released while this
             // waits.
             SqliteDatabase database(path, opening(SqliteAccess::ReadWrite, 20));
             // No statement follows, so the lock must be asked for when the transaction begins,
             // not at its first write.
             SqliteTransaction transaction(database);
         },
         SQLITE_BUSY, systemReasonText(EBUSY)},
        {"a file that is not a database, opened to read",
         [&] { return tree.write("text.sqlite3", std::string(8192, 'x')).string(); },
         [](const std::string& path) { SqliteDatabase{path, opening(SqliteAccess::ReadOnly)}; },
         SQLITE_NOTADB, "テストのデータベースではないか、壊れています。"},
        {"a file that is not a database, opened to write",
         [&] { return tree.write("text2.sqlite3", std::string(8192, 'x')).string(); },
         [](const std::string& path) {
             SqliteDatabase{path, opening(SqliteAccess::ReadWriteCreate)};
         },
         SQLITE_NOTADB, "テストのデータベースではないか、壊れています。"},
        {"a missing file, opened to read",
         [&] { return (tree.root() / "missing.sqlite3").string(); },
         [](const std::string& path) { SqliteDatabase{path, opening(SqliteAccess::ReadOnly)}; },
         SQLITE_CANTOPEN, systemReasonText(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.prepare();
        // A missing file is recorded as (none), so a refused open that created one would show as a
        // difference.
        const std::string before = std::filesystem::exists(path) ? tree.read(
                                       std::filesystem::path(path).filename().string())
                                                                 : "(none)";
        try {
            c.act(path);
            ADD_FAILURE() << "not refused";
        } catch (const SqliteError& error) {
            // SQLite can report an extended code whose low byte is the primary one; the primary is
            // compared and the code as reported is printed on a mismatch.
            EXPECT_EQ(error.primaryCode(), c.primaryCode) << error.code();
            EXPECT_EQ(error.what(), c.reason);
        }
        // The database's own file, or its absence, as it was: what a write would have changed
        // lies in its journal.
        EXPECT_EQ(std::filesystem::exists(path) ? tree.read(
                      std::filesystem::path(path).filename().string())
                                                : "(none)",
                  before);
        // Released after the comparison, while the locker's row was still uncommitted. The pointer
        // goes back to null because later cases come through here too and would close it twice.
        if (locker) {
            sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(locker);
            locker = nullptr;
        }
    }
}

TEST_F(SqliteDatabaseTest, readOnlyOpen_leavesTheJournalModeAndTheFileAsTheyWere)
{
    const std::string path = makeDatabase("delete.sqlite3", "DELETE");
    const std::string before = tree.read("delete.sqlite3");
    {
        // The block closes the statement and the handle before the file and the folder are looked
        // at.
        SqliteDatabase database(path, opening(SqliteAccess::ReadOnly));
        SqliteStatement mode = database.prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.bytes(0), "delete");
    }
    EXPECT_EQ(tree.read("delete.sqlite3"), before);
    // No journal or shared-memory file may remain beside the database.
    EXPECT_THAT(namesIn(tree.root()), ::testing::ElementsAre("delete.sqlite3"));

    // Opened to write, the same database is put in WAL mode.
    { SqliteDatabase database(path, opening(SqliteAccess::ReadWrite)); }
    // The mode is stored in the file, so a fresh read-only handle sees what the writer set.
    SqliteDatabase database(path, opening(SqliteAccess::ReadOnly));
    SqliteStatement mode = database.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.bytes(0), "wal");
}

// A database in WAL mode in a folder the user may not write: a reader cannot make the
// database's shared-memory index beside it, and must still read it. Tests run as root, which
// writes every folder, so the reader runs in a child process as another user.
TEST_F(SqliteDatabaseTest, readOnlyOpen_readsAWalDatabaseInAFolderTheUserMayNotWrite)
{
    tree.mkdir("shop");
    const std::string path = makeDatabase("shop/history.sqlite3", "WAL");
    {
        // When this last connection closes, the WAL is merged and removed, so both rows are in the
        // main file before the folder is closed to writing.
        SqliteDatabase writer(path, opening(SqliteAccess::ReadWrite));
        writer.execute("INSERT INTO t VALUES(2)");
    }
    namespace fs = std::filesystem;
    // The other user must be able to pass through the tree's root to reach the folder.
    fs::permissions(tree.root(), fs::perms(0755));
    fs::permissions(tree.root() / "shop", fs::perms(0555));
    fs::permissions(path, fs::perms(0444));

    // The child leaves through _exit, so it runs neither the test framework's shutdown nor the
    // destructor of the tree, which the parent still uses. Its exit code says what happened: 0 for
    // two rows read, 10 for a failed change of user, 11 for a writable folder, 12 for a wrong
    // count, 20 for a refusal.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group changes first, because after setuid the process no longer has the right to
        // change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        if (::access((tree.root() / "shop").c_str(), W_OK) == 0)
            ::_exit(11); // the folder is writable after all: nothing would be tested
        try {
            SqliteDatabase database(path, opening(SqliteAccess::ReadOnly));
            ::_exit(rowCount(database) == 2 ? 0 : 12);
        } catch (const SqliteError&) {
            ::_exit(20);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_THAT(namesIn(tree.root() / "shop"), ::testing::ElementsAre("history.sqlite3"));
}

TEST_F(SqliteDatabaseTest, boundValues_readBackByteForByte)
{
    SqliteDatabase database((tree.root() / "values.sqlite3").string(),
                            opening(SqliteAccess::ReadWriteCreate));
    // The value column has no declared type, so SQLite stores what is bound without converting it
    // and typeof() reports the bound type.
    database.execute("CREATE TABLE v(id INTEGER PRIMARY KEY, value)");
    struct Case {
        const char* name;
        std::function<void(SqliteStatement&)> bind;
        const char* storedType;
        std::string bytes;
    };
    // The explicit length of 9 keeps the bytes after the NUL. The last two begin a three-byte
    // UTF-8 sequence that is never completed.
    const std::string nulAndInvalidUtf8("a\0b\xff\xfe\x80z\xe3\x81", 9);
    const std::vector<Case> cases = {
        {"text with NUL and bytes that are not UTF-8",
         [&](SqliteStatement& s) { s.bindText(1, nulAndInvalidUtf8); }, "text",
         nulAndInvalidUtf8},
        {"blob with NUL", [&](SqliteStatement& s) { s.bindBlob(1, nulAndInvalidUtf8); }, "blob",
         nulAndInvalidUtf8},
        {"empty blob, not NULL", [](SqliteStatement& s) { s.bindBlob(1, ""); }, "blob", ""},
        {"empty text as NULL", [](SqliteStatement& s) { s.bindTextOrNull(1, ""); }, "null", ""},
        {"Japanese text", [](SqliteStatement& s) { s.bindTextOrNull(1, "転送履歴"); }, "text",
         "転送履歴"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteStatement insert = database.prepare("INSERT INTO v(value) VALUES(?)");
        c.bind(insert);
        // An INSERT yields no row, so step() returns false on success.
        EXPECT_FALSE(insert.step());
        // The cast makes length() count bytes: on the text with a NUL, plain length() would stop
        // at the NUL and give 1 instead of 9.
        SqliteStatement select =
            database.prepare("SELECT value, typeof(value), length(CAST(value AS BLOB))"
                             " FROM v WHERE id = ?");
        select.bind(1, database.lastInsertId());
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.bytes(1), c.storedType);
        EXPECT_EQ(select.bytes(0), c.bytes);
        // An empty blob and a NULL both read back as no bytes, so this check is what tells them
        // apart.
        EXPECT_EQ(select.isNull(0), std::string(c.storedType) == "null");
        if (!select.isNull(0)) {
            EXPECT_EQ(select.integer(2), static_cast<std::int64_t>(c.bytes.size()));
        }
    }

    SqliteStatement insert = database.prepare("INSERT INTO v(value) VALUES(?)");
    // Both ends of the 64-bit range are tried; INT64_MAX would not survive a detour through a
    // double or a 32-bit integer.
    for (const std::int64_t value : {INT64_MIN, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset; on
        // the first pass the reset changes nothing.
        insert.reset();
        insert.bind(1, value);
        insert.step();
        SqliteStatement select = database.prepare("SELECT value FROM v WHERE id = ?");
        select.bind(1, database.lastInsertId());
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.integer(0), value);
    }
}

TEST_F(SqliteDatabaseTest, aTransactionNotCommitted_isRolledBack)
{
    const std::string path = makeDatabase("t.sqlite3", "WAL");
    SqliteDatabase database(path, opening(SqliteAccess::ReadWrite));
    {
        // Leaving the block without commit() must undo the insert, so the count stays at the
        // fixture's one row.
        SqliteTransaction transaction(database);
        database.execute("INSERT INTO t VALUES(2)");
    }
    EXPECT_EQ(rowCount(database), 1);
    {
        SqliteTransaction transaction(database);
        database.execute("INSERT INTO t VALUES(2)");
        // The same insert with a commit gives 2; a row left over from the first block would make
        // it 3.
        transaction.commit();
    }
    EXPECT_EQ(rowCount(database), 2);
}

} // namespace
} // namespace vorpel::test
