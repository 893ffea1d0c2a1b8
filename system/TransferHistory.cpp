#include "system/TransferHistory.h"
#include "core/PathText.h"

#include "core/Cp932Text.h"
#include "system/FileErrorText.h"
#include "system/FileWriter.h"
#include "system/HomeFolder.h"
#include "system/SqliteDatabase.h"
#include "system/SystemCalls.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vorpel {
namespace {

// Each step brings the schema from the version before it to its own; a database is never
// rebuilt, so the steps of every release stay here in order.
const char* const kMigrations[] = {
    // 1: the transfers and the files they wrote. Paths are bytes as the system and the lists
    // give them (BLOB), never converted.
    "CREATE TABLE transfers("
    " id INTEGER PRIMARY KEY,"
    " time_ms INTEGER NOT NULL,"
    " user TEXT NOT NULL,"
    " machine TEXT NOT NULL,"
    " command TEXT NOT NULL,"
    " invocation TEXT NOT NULL,"
    " list_program BLOB NOT NULL,"
    " list_host BLOB NOT NULL,"
    " list_sha256 TEXT,"
    " destination_program BLOB NOT NULL,"
    " destination_host BLOB NOT NULL,"
    " destination_sha256 TEXT);"
    "CREATE TABLE transfer_files("
    " transfer_id INTEGER NOT NULL REFERENCES transfers(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " program_path BLOB NOT NULL,"
    " name_key BLOB NOT NULL,"
    " source_host BLOB NOT NULL,"
    " target_host BLOB,"
    " size INTEGER NOT NULL,"
    " modified_ns INTEGER NOT NULL,"
    " sha256 TEXT,"
    " PRIMARY KEY(transfer_id, position));",
    // 2: the lookups of one file among millions (history of a file, the last copy to a target)
    // and of a time range read an index instead of the whole table.
    "CREATE INDEX transfer_files_by_name ON transfer_files(name_key, transfer_id);"
    "CREATE INDEX transfer_files_by_target ON transfer_files(target_host, transfer_id);"
    "CREATE INDEX transfers_by_time ON transfers(time_ms);"
    "CREATE INDEX transfers_by_destination ON transfers(destination_host, id);"
    "CREATE INDEX transfers_by_list ON transfers(list_host, id);",
    // 3: what a destination and a copy's target are (the file system, by its UUID where it has
    // one, and the path inside it), so that a destination reached by another path, through a
    // link or a bind mount or on a stick mounted elsewhere the next day, is found again. NULL
    // in the records written before: those are found by their host paths.
    "ALTER TABLE transfers ADD COLUMN destination_volume TEXT;"
    "ALTER TABLE transfers ADD COLUMN destination_inside BLOB;"
    "ALTER TABLE transfer_files ADD COLUMN target_volume TEXT;"
    "ALTER TABLE transfer_files ADD COLUMN target_inside BLOB;"
    "CREATE INDEX transfers_by_destination_identity"
    " ON transfers(destination_volume, destination_inside, id);"
    "CREATE INDEX transfer_files_by_target_identity"
    " ON transfer_files(target_volume, target_inside, transfer_id);",
};
static_assert(std::size(kMigrations) == TransferHistory::kSchemaVersion);

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string userName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return entry->pw_name;
    if (const char* user = std::getenv("USER"))
        return user;
    return std::to_string(::getuid());
}

std::string machineName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// The columns a transfer is read from; a database older than the identity columns gives NULL
// in their place.
std::string transferColumns(bool identities)
{
    return std::string(
               "t.id, t.time_ms, t.user, t.machine, t.command, t.invocation, t.list_program,"
               " t.list_host, t.list_sha256, t.destination_program, t.destination_host,"
               " t.destination_sha256, ")
        + (identities ? "t.destination_volume, t.destination_inside" : "NULL, NULL");
}
constexpr int kTransferColumnCount = 14;

PathIdentity identityFrom(const SqliteStatement& row, int volume)
{
    return PathIdentity{row.bytes(volume), row.bytes(volume + 1)};
}

TransferRecord readTransfer(const SqliteStatement& row)
{
    TransferRecord record;
    record.id = row.integer(0);
    record.timeMs = row.integer(1);
    record.user = row.bytes(2);
    record.machine = row.bytes(3);
    record.command = row.bytes(4);
    record.invocation = row.bytes(5);
    record.listProgram = row.bytes(6);
    record.listHost = row.bytes(7);
    record.listSha256 = row.bytes(8);
    record.destinationProgram = row.bytes(9);
    record.destinationHost = row.bytes(10);
    record.destinationSha256 = row.bytes(11);
    record.destinationIdentity = identityFrom(row, 12);
    return record;
}

std::string fileColumns(bool identities)
{
    return std::string("f.program_path, f.source_host, f.target_host, f.size, f.modified_ns,"
                       " f.sha256, ")
        + (identities ? "f.target_volume, f.target_inside" : "NULL, NULL");
}

RecordedFile readFile(const SqliteStatement& row, int first)
{
    RecordedFile file;
    file.programPath = row.bytes(first);
    file.sourceHost = row.bytes(first + 1);
    file.targetHost = row.bytes(first + 2);
    file.size = static_cast<std::uint64_t>(row.integer(first + 3));
    file.modifiedNs = row.integer(first + 4);
    file.sha256 = row.bytes(first + 5);
    file.targetIdentity = identityFrom(row, first + 6);
    return file;
}

// A row's columns read back with what of them cannot be: a value of the wrong kind or a NULL
// where the history always writes one is handed over empty and named, never trusted.
class RowReader {
public:
    RowReader(const SqliteStatement& row, RowDamage& damage) : row_(row), damage_(damage) {}

    std::int64_t integer(int column, const char* name)
    {
        if (row_.storageClass(column) == SQLITE_INTEGER)
            return row_.integer(column);
        damage_.push_back(name);
        return 0;
    }

    // Text or bytes; optional: NULL is a value of its own (an empty one).
    std::string bytes(int column, const char* name, bool optional = false)
    {
        const int kind = row_.storageClass(column);
        if (kind == SQLITE_TEXT || kind == SQLITE_BLOB)
            return row_.bytes(column);
        if (!(optional && kind == SQLITE_NULL))
            damage_.push_back(name);
        return {};
    }

    // A digest: NULL when none could be made, else 64 lower-case hexadecimal digits.
    std::string sha256(int column, const char* name)
    {
        std::string text = bytes(column, name, true);
        if (text.empty() || isSha256Hex(text))
            return text;
        if (row_.storageClass(column) != SQLITE_NULL && (damage_.empty() || damage_.back() != name))
            damage_.push_back(name);
        return {};
    }

private:
    const SqliteStatement& row_;
    RowDamage& damage_;
};

TransferRecord decodeTransfer(const SqliteStatement& row, RowDamage& damage)
{
    RowReader read(row, damage);
    TransferRecord record;
    record.id = read.integer(0, "id");
    record.timeMs = read.integer(1, "time_ms");
    record.user = read.bytes(2, "user");
    record.machine = read.bytes(3, "machine");
    record.command = read.bytes(4, "command");
    record.invocation = read.bytes(5, "invocation");
    record.listProgram = read.bytes(6, "list_program");
    record.listHost = read.bytes(7, "list_host");
    record.listSha256 = read.sha256(8, "list_sha256");
    record.destinationProgram = read.bytes(9, "destination_program");
    record.destinationHost = read.bytes(10, "destination_host");
    record.destinationSha256 = read.sha256(11, "destination_sha256");
    // Older records hold no identity: NULL, and they are found by their host paths.
    record.destinationIdentity = PathIdentity{read.bytes(12, "destination_volume", true),
                                              read.bytes(13, "destination_inside", true)};
    if (record.command != "copy" && record.command != "join" && record.command != "send"
        && record.command != "receive"
        && std::find(damage.begin(), damage.end(), "command") == damage.end())
        damage.push_back("command");
    return record;
}

RecordedFile decodeFile(const SqliteStatement& row, int first, RowDamage& damage)
{
    RowReader read(row, damage);
    RecordedFile file;
    file.programPath = read.bytes(first, "program_path");
    file.sourceHost = read.bytes(first + 1, "source_host");
    file.targetHost = read.bytes(first + 2, "target_host", true);
    const std::int64_t size = read.integer(first + 3, "size");
    if (size < 0)
        damage.push_back("size");
    file.size = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    file.modifiedNs = read.integer(first + 4, "modified_ns");
    file.sha256 = read.sha256(first + 5, "sha256");
    file.targetIdentity = PathIdentity{read.bytes(first + 6, "target_volume", true),
                                       read.bytes(first + 7, "target_inside", true)};
    return file;
}

// A copy writes every file it records to a target: one without is damaged (a join's files have
// none, its output being the transfer's).
void requireCopyTarget(bool copy, const RecordedFile& file, RowDamage& damage)
{
    if (copy && file.targetHost.empty()
        && std::find(damage.begin(), damage.end(), "target_host") == damage.end())
        damage.push_back("target_host");
}

// The WHERE clause of filter's transfer fields, and the values to bind in order.
struct Conditions {
    std::string sql;
    std::vector<std::string> texts; // bound first
    std::vector<std::string> blobs;
    std::vector<std::int64_t> integers; // bound after the blobs
};

// identities: the database has the identity columns.
Conditions transferConditions(const HistoryFilter& filter, bool identities)
{
    Conditions conditions;
    std::vector<std::string> parts;
    std::string destination;
    // A machine's sends and receives are found by the profile's name, whatever letter case the
    // user types: it is the first condition, so that its text is bound first.
    if (!filter.machineProfile.empty()) {
        destination = "(t.command IN ('send', 'receive')"
                      " AND upper(CAST(t.destination_program AS TEXT)) = ?)";
        std::string upper = filter.machineProfile;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        conditions.texts.push_back(std::move(upper));
    }
    const auto orDestination = [&destination](const std::string& condition) {
        destination =
            destination.empty() ? condition : "(" + destination + " OR " + condition + ")";
    };
    if (identities && filter.destinationIdentity && !filter.destinationIdentity->volume.empty()) {
        // A record that knows what its destination was is matched by that alone: the same
        // host path may name another stick today, and another path the same folder.
        orDestination("((t.destination_volume = ? AND t.destination_inside = ?)"
                      " OR (t.destination_volume IS NULL AND t.destination_host = ?))");
        conditions.texts.push_back(filter.destinationIdentity->volume);
        conditions.blobs.push_back(filter.destinationIdentity->inside);
        conditions.blobs.push_back(filter.destinationHost);
    } else if (!filter.destinationHost.empty()) {
        orDestination("t.destination_host = ?");
        conditions.blobs.push_back(filter.destinationHost);
    }
    if (!destination.empty())
        parts.push_back(destination);
    if (!filter.listHost.empty()) {
        parts.push_back("t.list_host = ?");
        conditions.blobs.push_back(filter.listHost);
    }
    if (filter.id) {
        parts.push_back("t.id = ?");
        conditions.integers.push_back(*filter.id);
    }
    if (filter.sinceMs) {
        parts.push_back("t.time_ms >= ?");
        conditions.integers.push_back(*filter.sinceMs);
    }
    if (filter.untilMs) {
        parts.push_back("t.time_ms < ?");
        conditions.integers.push_back(*filter.untilMs);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        conditions.sql += (i == 0 ? " WHERE " : " AND ") + parts[i];
    return conditions;
}

int bindConditions(SqliteStatement& statement, const Conditions& conditions, int index)
{
    for (const std::string& text : conditions.texts)
        statement.bindText(index++, text);
    for (const std::string& blob : conditions.blobs)
        statement.bindBlob(index++, blob);
    for (std::int64_t value : conditions.integers)
        statement.bind(index++, value);
    return index;
}

// The tables and columns the queries below read. Every schema version has them all (the later
// versions add indexes, and the identity columns, read only where they are), so a database of
// any version up to this one is read as it is.
struct ReadTable {
    const char* name;
    std::vector<const char*> columns;
};

const ReadTable kReadTables[] = {
    {"transfers",
     {"id", "time_ms", "user", "machine", "command", "invocation", "list_program", "list_host",
      "list_sha256", "destination_program", "destination_host", "destination_sha256"}},
    {"transfer_files",
     {"transfer_id", "position", "program_path", "name_key", "source_host", "target_host", "size",
      "modified_ns", "sha256"}},
};

const char* const kDamagedText = "履歴のデータベースではないか、壊れています。";

bool matchesFile(const HistoryFilter& filter, const RecordedFile& file)
{
    if (!filter.fileProgramKey.empty()
        && cp932::upperCase(file.programPath) != filter.fileProgramKey
        && file.sourceHost != filter.fileHost)
        return false;
    return true;
}

} // namespace

std::string historyPathFrom(const char* xdgStateHome, const char* homeVariable)
{
    if (xdgStateHome && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/vorpel/history.sqlite3";
    // Without HOME (a job started by cron, say) there is no user's place for the history: the
    // history is refused and said, not kept under "/" where drive C: would fall back to.
    if (!homeVariable || !*homeVariable)
        return {};
    const std::string home = homeFolderFrom(homeVariable);
    if (home.front() != '/')
        return {};
    return cleanHostPath(home + "/.local/state/vorpel/history.sqlite3");
}

std::string defaultHistoryPath()
{
    return historyPathFrom(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

bool isSha256Hex(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string fileNameKey(const std::string& programPath)
{
    return cp932::upperCase(std::string(fileNameOfProgramPath(programPath)));
}

TransferHistory::TransferHistory(const HistoryPlace& place) : TransferHistory(place, true) {}

TransferHistory::TransferHistory(const HistoryPlace& place, bool create)
    : db_(open(place, create)), path_(place.path)
{
    if (create)
        migrate();
    else
        checkReadable();
}

std::unique_ptr<SqliteDatabase> TransferHistory::open(const HistoryPlace& place, bool create)
{
    if (place.path.empty())
        throw HistoryError(0, "履歴の場所が分かりません (HOME も XDG_STATE_HOME も有りません)");
    if (create) {
        PosixSystemCalls sys;
        // Private to the user, as the state folders are.
        if (const int error = makeFolderAndParents(sys, folderOf(place.path), 0700))
            throw HistoryError(0, folderOf(place.path) + ": " + systemReasonText(error));
    }
    SqliteOpening opening;
    // A reader opens the database read-only in SQLite itself: it works on a read-only mount, in
    // a folder the user may not write and on a full disk, and never changes the file.
    opening.access = create ? SqliteAccess::ReadWriteCreate : SqliteAccess::ReadOnly;
    opening.busyTimeoutMs = place.busyTimeoutMs;
    opening.name = "履歴のデータベース";
    return std::make_unique<SqliteDatabase>(place.path, opening);
}

std::unique_ptr<TransferHistory> TransferHistory::openForReading(const HistoryPlace& place)
{
    struct stat status {};
    if (place.path.empty() || ::stat(place.path.c_str(), &status) != 0)
        return nullptr;
    // SQLite would answer only that it cannot open it: the user is told what lies there.
    if (S_ISDIR(status.st_mode))
        throw HistoryError(0, "履歴のデータベースの場所にフォルダが有ります。");
    auto history = std::unique_ptr<TransferHistory>(new TransferHistory(place, false));
    // An empty file (nothing written to it yet) holds no transfers: as no history at all.
    if (history->empty_)
        return nullptr;
    return history;
}

TransferHistory::~TransferHistory() = default;

int TransferHistory::schemaVersion()
{
    SqliteStatement table =
        db_->prepare("SELECT count(*) FROM sqlite_master WHERE name = 'schema_version'");
    if (!table.step() || table.integer(0) == 0)
        return 0;
    SqliteStatement select = db_->prepare("SELECT version FROM schema_version");
    return select.step() ? static_cast<int>(select.integer(0)) : 0;
}

void TransferHistory::checkReadable()
{
    const int version = schemaVersion();
    if (version > kSchemaVersion)
        throw HistoryError(0,
                           "履歴のデータベースはこの版より新しい Vorpel のものです (版 "
                               + std::to_string(version) + ")");
    if (version == 0) {
        SqliteStatement any = db_->prepare("SELECT count(*) FROM sqlite_master");
        if (any.step() && any.integer(0) == 0) {
            empty_ = true;
            return;
        }
    }
    // A table or column missing would fail the first query with SQLite's own words: the user
    // is told here which one, and why it may be missing.
    SqliteStatement columns = db_->prepare("SELECT name FROM pragma_table_info(?)");
    for (const ReadTable& table : kReadTables) {
        columns.reset();
        columns.bindText(1, table.name);
        std::vector<std::string> present;
        while (columns.step())
            present.push_back(columns.bytes(0));
        if (present.empty())
            throw HistoryError(SQLITE_CORRUPT,
                               std::string("履歴のデータベースに表 ") + table.name
                                   + " が有りません。" + kDamagedText);
        for (const char* column : table.columns) {
            if (std::find(present.begin(), present.end(), column) == present.end())
                throw HistoryError(SQLITE_CORRUPT,
                                   std::string("履歴のデータベースの表 ") + table.name + " に列 "
                                       + column + " が有りません。" + kDamagedText);
        }
        const char* identityColumn =
            std::string_view(table.name) == "transfers" ? "destination_volume" : "target_volume";
        if (std::find(present.begin(), present.end(), identityColumn) == present.end())
            identities_ = false;
    }
}

void TransferHistory::migrate()
{
    // Up to date: nothing is written, so a reader needs no write lock.
    if (schemaVersion() == kSchemaVersion)
        return;
    // Two programs opening an old or new database at once: the second waits for the first's
    // migration and then finds nothing left to do.
    SqliteTransaction transaction(*db_);
    const int version = schemaVersion();
    if (version > kSchemaVersion)
        throw HistoryError(0,
                           "履歴のデータベースはこの版より新しい Vorpel のものです (版 "
                               + std::to_string(version) + ")");
    if (version == kSchemaVersion)
        return;
    db_->execute("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    for (int step = version; step < kSchemaVersion; ++step)
        db_->execute(kMigrations[step]);
    db_->execute("DELETE FROM schema_version");
    SqliteStatement update = db_->prepare("INSERT INTO schema_version(version) VALUES(?)");
    update.bind(1, kSchemaVersion);
    update.step();
    transaction.commit();
}

namespace {

const char* const kInsertFile =
    "INSERT OR IGNORE INTO transfer_files(transfer_id, position, program_path, name_key,"
    " source_host, target_host, size, modified_ns, sha256, target_volume, target_inside)"
    " VALUES(?,?,?,?,?,?,?,?,?,?,?)";

void insertFile(SqliteStatement& insert, std::int64_t transferId, std::int64_t position,
                const RecordedFile& recorded)
{
    insert.reset();
    insert.bind(1, transferId)
        .bind(2, position)
        .bindBlob(3, recorded.programPath)
        .bindBlob(4, fileNameKey(recorded.programPath))
        .bindBlob(5, recorded.sourceHost);
    // A join's files have no target of their own: NULL, an unbound value.
    if (!recorded.targetHost.empty())
        insert.bindBlob(6, recorded.targetHost);
    else
        insert.bindNull(6);
    insert.bind(7, static_cast<std::int64_t>(recorded.size))
        .bind(8, recorded.modifiedNs)
        .bindTextOrNull(9, recorded.sha256);
    // A target whose identity is not known is found by its host path.
    if (!recorded.targetIdentity.volume.empty())
        insert.bindText(10, recorded.targetIdentity.volume)
            .bindBlob(11, recorded.targetIdentity.inside);
    else
        insert.bindNull(10).bindNull(11);
    insert.step();
}

} // namespace

std::int64_t TransferHistory::insertTransfer(const TransferRecord& record)
{
    SqliteStatement insert =
        db_->prepare("INSERT INTO transfers(time_ms, user, machine, command, invocation,"
                     " list_program, list_host, list_sha256, destination_program,"
                     " destination_host, destination_sha256, destination_volume,"
                     " destination_inside) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insert.bind(1, record.timeMs)
        .bindText(2, record.user)
        .bindText(3, record.machine)
        .bindText(4, record.command)
        .bindText(5, record.invocation)
        .bindBlob(6, record.listProgram)
        .bindBlob(7, record.listHost)
        .bindTextOrNull(8, record.listSha256)
        .bindBlob(9, record.destinationProgram)
        .bindBlob(10, record.destinationHost)
        .bindTextOrNull(11, record.destinationSha256);
    // An identity not known is NULL (unbound), and the record is found by its host path.
    if (!record.destinationIdentity.volume.empty())
        insert.bindText(12, record.destinationIdentity.volume)
            .bindBlob(13, record.destinationIdentity.inside);
    insert.step();
    return db_->lastInsertId();
}

std::optional<std::int64_t> TransferHistory::findTransfer(const TransferRecord& record)
{
    SqliteStatement select = db_->prepare(
        "SELECT id FROM transfers WHERE time_ms = ? AND user = ? AND machine = ? AND command = ?"
        " AND invocation = ? AND list_host = ? AND destination_host = ? ORDER BY id DESC LIMIT 1");
    select.bind(1, record.timeMs)
        .bindText(2, record.user)
        .bindText(3, record.machine)
        .bindText(4, record.command)
        .bindText(5, record.invocation)
        .bindBlob(6, record.listHost)
        .bindBlob(7, record.destinationHost);
    if (!select.step())
        return std::nullopt;
    return select.integer(0);
}

std::int64_t TransferHistory::add(const TransferRecord& record)
{
    SqliteTransaction transaction(*db_);
    const std::int64_t id = insertTransfer(record);
    SqliteStatement file = db_->prepare(kInsertFile);
    std::int64_t position = 0;
    for (const RecordedFile& recorded : record.files)
        insertFile(file, id, position++, recorded);
    transaction.commit();
    return id;
}

void TransferHistory::addFile(std::int64_t transferId, std::int64_t position,
                              const RecordedFile& file)
{
    SqliteTransaction transaction(*db_);
    if (!fileInsert_)
        fileInsert_ = db_->prepareToKeep(kInsertFile);
    insertFile(*fileInsert_, transferId, position, file);
    fileInsert_->reset();
    transaction.commit();
}

void TransferHistory::addPending(const std::vector<PendingTransfer>& pieces)
{
    SqliteTransaction transaction(*db_);
    SqliteStatement file = db_->prepare(kInsertFile);
    std::map<std::string, std::int64_t> idOfRun;
    for (const PendingTransfer& piece : pieces) {
        std::int64_t id = 0;
        if (const auto known = idOfRun.find(piece.runKey); known != idOfRun.end())
            id = known->second;
        else if (const std::optional<std::int64_t> found = findTransfer(piece.record))
            id = *found;
        else
            id = insertTransfer(piece.record);
        idOfRun[piece.runKey] = id;
        std::int64_t position = piece.firstPosition;
        for (const RecordedFile& recorded : piece.record.files)
            insertFile(file, id, position++, recorded);
    }
    transaction.commit();
}

std::vector<TransferRecord> TransferHistory::transfers(const HistoryFilter& filter, bool withFiles)
{
    const Conditions conditions = transferConditions(filter, identities_);
    std::string sql = "SELECT " + transferColumns(identities_)
        + ", (SELECT count(*) FROM transfer_files c WHERE c.transfer_id = t.id)"
          " FROM transfers t"
        + conditions.sql + " ORDER BY t.id DESC";
    if (filter.limit != 0)
        sql += " LIMIT " + std::to_string(filter.limit);
    SqliteStatement select = db_->prepare(sql);
    bindConditions(select, conditions, 1);
    std::vector<TransferRecord> records;
    while (select.step()) {
        records.push_back(readTransfer(select));
        records.back().fileCount = static_cast<std::size_t>(select.integer(kTransferColumnCount));
    }
    if (withFiles) {
        SqliteStatement files = db_->prepare("SELECT " + fileColumns(identities_)
                                             + " FROM transfer_files f WHERE f.transfer_id = ?"
                                               " ORDER BY f.position");
        for (TransferRecord& record : records) {
            files.reset();
            files.bind(1, record.id);
            while (files.step())
                record.files.push_back(readFile(files, 0));
        }
    }
    return records;
}

std::vector<FileTransfer> TransferHistory::fileTransfers(const HistoryFilter& filter)
{
    Conditions conditions = transferConditions(filter, identities_);
    std::string sql = "SELECT " + transferColumns(identities_) + ", " + fileColumns(identities_)
        + " FROM transfer_files f JOIN transfers t ON t.id = f.transfer_id"
        + (conditions.sql.empty() ? " WHERE " : conditions.sql + " AND ")
        + "f.name_key = ? ORDER BY f.transfer_id DESC, f.position";
    SqliteStatement select = db_->prepare(sql);
    const int next = bindConditions(select, conditions, 1);
    select.bindBlob(next, filter.fileNameKey);
    std::vector<FileTransfer> found;
    while (select.step()) {
        FileTransfer entry{readTransfer(select), readFile(select, kTransferColumnCount)};
        if (!matchesFile(filter, entry.file))
            continue;
        found.push_back(std::move(entry));
        if (filter.limit != 0 && found.size() >= filter.limit)
            break;
    }
    return found;
}

void TransferHistory::streamTransfers(const HistoryFilter& filter, const HistoryStream& stream)
{
    const Conditions conditions = transferConditions(filter, identities_);
    // Without the files: one row a transfer. With them: the files joined in, a transfer's
    // files following it in the order written; the primary key's index gives that order, so
    // nothing is sorted or gathered before the first row comes.
    const bool withFiles = static_cast<bool>(stream.file);
    std::string sql = "SELECT " + transferColumns(identities_);
    if (withFiles)
        sql += ", f.position, " + fileColumns(identities_)
            + " FROM transfers t LEFT JOIN transfer_files f ON f.transfer_id = t.id"
            + conditions.sql + " ORDER BY t.id DESC, f.position";
    else
        sql += " FROM transfers t" + conditions.sql + " ORDER BY t.id DESC";
    SqliteStatement select = db_->prepare(sql);
    bindConditions(select, conditions, 1);
    SqliteStatement count =
        db_->prepare("SELECT count(*) FROM transfer_files WHERE transfer_id = ?");
    std::size_t transfersGiven = 0;
    std::optional<std::int64_t> current;
    bool copy = false;
    RowDamage damage;
    while (select.step()) {
        const std::int64_t id = select.integer(0);
        if (!current || *current != id) {
            if (filter.limit != 0 && transfersGiven == filter.limit)
                return;
            current = id;
            ++transfersGiven;
            damage.clear();
            TransferRecord record = decodeTransfer(select, damage);
            copy = record.command == "copy";
            count.reset();
            count.bind(1, id);
            record.fileCount = count.step() ? static_cast<std::size_t>(count.integer(0)) : 0;
            if (!stream.transfer(record, damage))
                return;
        }
        // A transfer with no file comes once, its file columns NULL.
        if (!withFiles || select.isNull(kTransferColumnCount))
            continue;
        damage.clear();
        const RecordedFile file = decodeFile(select, kTransferColumnCount + 1, damage);
        requireCopyTarget(copy, file, damage);
        if (!stream.file(file, damage))
            return;
    }
}

void TransferHistory::streamFileTransfers(const HistoryFilter& filter,
                                          const FileTransferVisitor& visit)
{
    Conditions conditions = transferConditions(filter, identities_);
    std::string sql = "SELECT " + transferColumns(identities_) + ", " + fileColumns(identities_)
        + " FROM transfer_files f JOIN transfers t ON t.id = f.transfer_id"
        + (conditions.sql.empty() ? " WHERE " : conditions.sql + " AND ")
        + "f.name_key = ? ORDER BY f.transfer_id DESC, f.position";
    SqliteStatement select = db_->prepare(sql);
    const int next = bindConditions(select, conditions, 1);
    select.bindBlob(next, filter.fileNameKey);
    SqliteStatement count =
        db_->prepare("SELECT count(*) FROM transfer_files WHERE transfer_id = ?");
    std::size_t given = 0;
    RowDamage transferDamage;
    RowDamage fileDamage;
    while (select.step()) {
        transferDamage.clear();
        fileDamage.clear();
        FileTransfer entry{decodeTransfer(select, transferDamage),
                           decodeFile(select, kTransferColumnCount, fileDamage)};
        requireCopyTarget(entry.transfer.command == "copy", entry.file, fileDamage);
        count.reset();
        count.bind(1, entry.transfer.id);
        entry.transfer.fileCount = count.step() ? static_cast<std::size_t>(count.integer(0)) : 0;
        if (!matchesFile(filter, entry.file))
            continue;
        if (!visit(entry, transferDamage, fileDamage))
            return;
        if (filter.limit != 0 && ++given >= filter.limit)
            return;
    }
}

std::optional<RecordedFile> TransferHistory::lastSentTo(const std::string& targetHost,
                                                        const std::optional<PathIdentity>& identity)
{
    const bool byIdentity = identities_ && identity && !identity->volume.empty();
    // A record that knows what its target was is matched by that alone; an older one by the
    // host path it lay at.
    SqliteStatement select =
        db_->prepare("SELECT " + fileColumns(identities_) + " FROM transfer_files f WHERE "
                     + (byIdentity ? "(f.target_volume = ? AND f.target_inside = ?)"
                                     " OR (f.target_volume IS NULL AND f.target_host = ?)"
                                   : "f.target_host = ?")
                     + " ORDER BY f.transfer_id DESC, f.position DESC LIMIT 1");
    int index = 1;
    if (byIdentity) {
        select.bindText(index++, identity->volume);
        select.bindBlob(index++, identity->inside);
    }
    select.bindBlob(index, targetHost);
    if (!select.step())
        return std::nullopt;
    return readFile(select, 0);
}

void stampTransfer(TransferRecord& record)
{
    if (record.timeMs == 0)
        record.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    if (record.user.empty())
        record.user = userName();
    if (record.machine.empty())
        record.machine = machineName();
}

std::optional<std::string> recordTransfer(const HistoryPlace& place, TransferRecord record)
{
    stampTransfer(record);
    try {
        TransferHistory history(place);
        history.add(record);
        return std::nullopt;
    } catch (const HistoryError& error) {
        return "転送履歴を記録出来ませんでした。" + place.path + ": " + error.what();
    } catch (const std::exception& error) {
        return "転送履歴を記録出来ませんでした。" + place.path + ": " + error.what();
    }
}

} // namespace vorpel
