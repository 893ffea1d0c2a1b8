#include "system/SqliteStatement.h"

#include "system/SqliteError.h"

#include <limits>
#include <sqlite3.h>

namespace vorpel {
namespace {

// SQLite takes lengths as int: a value beyond that is refused as SQLite refuses one beyond its
// own limit, never cut short.
int lengthOf(std::string_view value)
{
    return value.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
        ? -1
        : static_cast<int>(value.size());
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql,
                                 const std::string& databaseName)
    : db_(db), databaseName_(databaseName)
{
    if (sqlite3_prepare_v2(db, sql.data(), lengthOf(sql), &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        throw lastSqliteError(db_, databaseName_);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

void SqliteStatement::check(int resultCode) const
{
    if (resultCode != SQLITE_OK)
        throw lastSqliteError(db_, databaseName_);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, std::string_view value)
{
    if (lengthOf(value) < 0)
        throw SqliteError(SQLITE_TOOBIG, sqliteReasonText(SQLITE_TOOBIG, 0, databaseName_));
    // With its length: SQLite neither stops at a NUL byte nor checks the bytes are UTF-8.
    check(sqlite3_bind_text(statement_, index, value.data(), lengthOf(value), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view value)
{
    if (lengthOf(value) < 0)
        throw SqliteError(SQLITE_TOOBIG, sqliteReasonText(SQLITE_TOOBIG, 0, databaseName_));
    // A null pointer would bind NULL: an empty blob is bound from a byte that is never read.
    static const char kNothing = 0;
    check(sqlite3_bind_blob(statement_, index, value.empty() ? &kNothing : value.data(),
                            lengthOf(value), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(statement_, index));
    return *this;
}

SqliteStatement& SqliteStatement::bindTextOrNull(int index, std::string_view value)
{
    return value.empty() ? bindNull(index) : bindText(index, value);
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throw lastSqliteError(db_, databaseName_);
}

void SqliteStatement::reset()
{
    // The error of the last step was thrown by step; reset only repeats it.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::bytes(int column) const
{
    // As a blob: the bytes stored, a text's without any conversion.
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int SqliteStatement::storageClass(int column) const
{
    return sqlite3_column_type(statement_, column);
}

} // namespace vorpel
