#include "system/SqliteDatabase.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace vorpel {
namespace {

constexpr int kPagesBetweenCheckpoints = 20000;
constexpr long kLogBytesKept = 4L << 20;

// path as an SQLite URI "file:" path: every byte but the unreserved ones written as %XX, so a
// "?", "#" or "%" in a folder's name stays part of the path.
std::string uriPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || c == '/' || c == '.' || c == '-' || c == '_'
            || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0f];
        }
    }
    return uri;
}

int openFlags(SqliteAccess access)
{
    switch (access) {
    case SqliteAccess::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case SqliteAccess::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case SqliteAccess::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    return SQLITE_OPEN_READONLY;
}

// A read that every database answers: it reads the file's header and schema, so a file that is
// not a database, or one that cannot be read, fails here rather than at the first query.
void readSchema(SqliteDatabase& database)
{
    SqliteStatement probe = database.prepare("SELECT count(*) FROM sqlite_master");
    probe.step();
}

// Two programs that open a new database at once both ask for WAL, which needs the file to
// themselves: SQLite answers the second at once with BUSY instead of waiting (both waiting would
// deadlock), so it asks again until the busy timeout has passed, as any other lock would wait.
void useWriteAheadLog(SqliteDatabase& database, int busyTimeoutMs)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        try {
            database.execute("PRAGMA journal_mode=WAL");
            return;
        } catch (const SqliteError& error) {
            if (error.primaryCode() != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, const SqliteOpening& opening)
    : name_(opening.name), readOnly_(opening.access == SqliteAccess::ReadOnly)
{
    open(uriPath(path), openFlags(opening.access));
    try {
        sqlite3_busy_timeout(db_, opening.busyTimeoutMs);
        if (readOnly_) {
            try {
                readSchema(*this);
            } catch (const SqliteError& error) {
                // A database in WAL mode needs its shared-memory index beside it, which a
                // reader makes when it is missing: in a folder the user may not write it
                // cannot. No index means no program has the database open, so it is read as a
                // file nobody changes while it is read. On a read-only mount SQLite cannot
                // open the missing index at all (CANTOPEN, the database itself being open).
                if (error.code() != SQLITE_READONLY_DIRECTORY
                    && error.code() != SQLITE_READONLY_CANTINIT
                    && error.primaryCode() != SQLITE_CANTOPEN)
                    throw;
                close();
                open(uriPath(path) + "?immutable=1", openFlags(opening.access));
                sqlite3_busy_timeout(db_, opening.busyTimeoutMs);
                readSchema(*this);
            }
            return;
        }
        // Readers never wait for the writer, and writers queue behind the busy timeout.
        useWriteAheadLog(*this, opening.busyTimeoutMs);
        execute("PRAGMA foreign_keys=ON");
        // WAL commits reach the disk at checkpoints: a power cut may lose the last commits,
        // never the database.
        execute("PRAGMA synchronous=NORMAL");
        // A copy records each file in a commit of its own, a few pages each. SQLite's default
        // checkpoint every 1,000 pages would have the copy wait for the disk every few hundred
        // files; this one waits once in a run of thousands, usually when the history closes.
        // After a checkpoint the log file is cut back to a few megabytes.
        execute(("PRAGMA wal_autocheckpoint=" + std::to_string(kPagesBetweenCheckpoints)).c_str());
        execute(("PRAGMA journal_size_limit=" + std::to_string(kLogBytesKept)).c_str());
    } catch (...) {
        close();
        throw;
    }
}

void SqliteDatabase::open(const std::string& target, int flags)
{
    // NOMUTEX: a connection belongs to one thread at a time.
    const int result =
        sqlite3_open_v2(target.c_str(), &db_, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr);
    if (db_ != nullptr)
        sqlite3_extended_result_codes(db_, 1);
    if (result != SQLITE_OK) {
        const SqliteError error = lastSqliteError(db_, name_);
        close();
        throw error;
    }
}

void SqliteDatabase::close()
{
    sqlite3_close(db_);
    db_ = nullptr;
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::execute(const char* sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw lastSqliteError(db_, name_);
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql)
{
    return SqliteStatement(db_, sql, name_);
}

std::unique_ptr<SqliteStatement> SqliteDatabase::prepareToKeep(std::string_view sql)
{
    return std::make_unique<SqliteStatement>(db_, sql, name_);
}

std::int64_t SqliteDatabase::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database)
{
    database_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!done_) {
        try {
            database_.execute("ROLLBACK");
        } catch (const SqliteError&) {
            // A failed commit or statement may have ended the transaction already.
        }
    }
}

void SqliteTransaction::commit()
{
    database_.execute("COMMIT");
    done_ = true;
}

} // namespace vorpel
