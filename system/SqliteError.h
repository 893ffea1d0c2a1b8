#pragma once
// A failure of an SQLite database, as the program reports it: SQLite's extended result code,
// kept for matching (busy, read-only, not a database), and the reason in Japanese, the words
// the user reads. SQLite's own English text is never shown.
#include <stdexcept>
#include <string>

struct sqlite3;

namespace vorpel {

class SqliteError : public std::runtime_error {
public:
    // code: SQLite's extended result code; 0 for a refusal of the program's own (a database
    // of a newer version, no place for it). text: UTF-8, shown as it is.
    SqliteError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}

    int code() const { return code_; }
    // The primary result code (SQLITE_BUSY for SQLITE_BUSY_SNAPSHOT, ...).
    int primaryCode() const { return code_ & 0xff; }

private:
    int code_;
};

// The error of the last failed call on db, with the reason in the words of every other message
// the user reads: the system's reason where there is one, else the few refusals a user meets
// told in Japanese. databaseName names the database in the reason for a file that is not one
// ("履歴のデータベース").
SqliteError lastSqliteError(sqlite3* db, const std::string& databaseName);

// The reason for the result code, in Japanese; systemErrno: the system's errno behind an I/O
// failure, 0 when none is known.
std::string sqliteReasonText(int code, int systemErrno, const std::string& databaseName);

} // namespace vorpel
