#pragma once
// A connection to an SQLite database file, opened to read it only or to write it too. The
// databases of this program are written by several programs at once (the window and any
// number of vorpel-batch runs), so a connection waits for another writer (the busy timeout)
// rather than failing at once, and one opened to write puts the database in WAL mode, where
// readers never wait for the writer.
//
// One opened to read only is opened read-only by SQLite itself: it never writes the file, never
// changes its journal mode, never creates it, and works on a file or folder the user may not
// write. Every failure throws SqliteError, with the reason in Japanese.
#include "system/SqliteError.h"
#include "system/SqliteStatement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace vorpel {

enum class SqliteAccess {
    ReadOnly,        // an existing database, read only
    ReadWrite,       // an existing database, read and written
    ReadWriteCreate, // read and written, created when missing (its folder must exist)
};

struct SqliteOpening {
    SqliteAccess access = SqliteAccess::ReadOnly;
    int busyTimeoutMs = 5000; // a database locked by another writer fails after this
    // Names the database in the reason for a file that is not one ("履歴のデータベース").
    std::string name = "データベース";
};

class SqliteDatabase {
public:
    SqliteDatabase(const std::string& path, const SqliteOpening& opening);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool readOnly() const { return readOnly_; }

    // Runs sql, one or more statements that take no values and give no rows.
    void execute(const char* sql);
    SqliteStatement prepare(std::string_view sql);
    // The same, for a statement a caller keeps and runs again and again (reset between runs);
    // it must end before the database does.
    std::unique_ptr<SqliteStatement> prepareToKeep(std::string_view sql);
    // The row id the last INSERT on this connection gave.
    std::int64_t lastInsertId() const;

private:
    void open(const std::string& target, int flags);
    void close();

    sqlite3* db_ = nullptr;
    std::string name_;
    bool readOnly_;
};

// A write transaction: begun at once (waiting out the busy timeout for another writer), rolled
// back when it ends without commit.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& database_;
    bool done_ = false;
};

} // namespace vorpel
