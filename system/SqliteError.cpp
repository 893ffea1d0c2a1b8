#include "system/SqliteError.h"

#include "system/FileErrorText.h"

#include <cerrno>
#include <sqlite3.h>

namespace vorpel {

std::string sqliteReasonText(int code, int systemErrno, const std::string& databaseName)
{
    switch (code & 0xff) {
    case SQLITE_READONLY:
        // The file or its folder is not the user's to write, or the database was opened only
        // to be read (the system's errno is not kept for this refusal).
        return systemReasonText(EACCES);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Another program holds the database for a write longer than the busy timeout.
        return systemReasonText(EBUSY);
    case SQLITE_FULL:
        return systemReasonText(ENOSPC);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return databaseName + "ではないか、壊れています。";
    case SQLITE_NOMEM:
        return systemReasonText(ENOMEM);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
        if (systemErrno != 0)
            return systemReasonText(systemErrno);
        return systemReasonText((code & 0xff) == SQLITE_CANTOPEN ? ENOENT : EIO);
    default:
        // What a user cannot meet without a fault in this program: the code, for whoever
        // looks into it.
        return databaseName + "を扱えませんでした (SQLite のエラー " + std::to_string(code)
            + ")。";
    }
}

SqliteError lastSqliteError(sqlite3* db, const std::string& databaseName)
{
    if (db == nullptr)
        return SqliteError(SQLITE_NOMEM, sqliteReasonText(SQLITE_NOMEM, 0, databaseName));
    const int code = sqlite3_extended_errcode(db);
    return SqliteError(code, sqliteReasonText(code, sqlite3_system_errno(db), databaseName));
}

} // namespace vorpel
