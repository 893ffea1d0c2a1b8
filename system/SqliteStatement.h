#pragma once
// One prepared SQL statement of a SqliteDatabase: values bound by their 1-based index, rows
// stepped through, columns read by their 0-based index. Text and blobs are bound with their
// exact length and read back as the bytes stored, so a NUL byte or bytes that are not UTF-8
// survive the round trip. Every failure throws SqliteError.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vorpel {

class SqliteStatement {
public:
    // Made by SqliteDatabase::prepare; databaseName names the database in error texts.
    SqliteStatement(sqlite3* db, std::string_view sql, const std::string& databaseName);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bindText(int index, std::string_view value);
    SqliteStatement& bindBlob(int index, std::string_view value);
    SqliteStatement& bindNull(int index);
    // An empty text is stored as NULL (a value that could not be made, such as a digest).
    SqliteStatement& bindTextOrNull(int index, std::string_view value);

    // Runs the statement to its next row: true while a row is there, false once it is done.
    bool step();
    // Ready to run again, every value unbound (NULL).
    void reset();

    std::int64_t integer(int column) const;
    // The column's bytes as stored (text or blob); empty for NULL.
    std::string bytes(int column) const;
    bool isNull(int column) const;
    // The column's storage class in this row: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT,
    // SQLITE_BLOB or SQLITE_NULL, so that a reader can tell a value of the wrong kind.
    int storageClass(int column) const;

private:
    void check(int resultCode) const;

    sqlite3* db_;
    std::string databaseName_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace vorpel
