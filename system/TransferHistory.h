#pragma once
// The transfer history: every copy and join, from the windows and from vorpel-batch, recorded in
// one SQLite database with the SHA-256 of what was written, so that a shop can say which bytes
// went where and whether what lies at the machine is still what was sent.
//
// The database is written by several programs at once (the window and any number of
// vorpel-batch runs): it is in WAL mode and waits for another writer (busy timeout) rather than
// failing at once (system/SqliteDatabase). Its schema carries a version; an older database is
// migrated when opened to write, read as it is when opened to read; a newer one is refused
// untouched.
#include "system/SqliteError.h"
#include "system/VolumeIdentity.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class SqliteDatabase;
class SqliteStatement;

// Where the history lives and how long a write waits for another writer.
struct HistoryPlace {
    std::string path;         // host path of the database file
    int busyTimeoutMs = 5000; // a locked database fails the record after this
};

// $XDG_STATE_HOME/vorpel/history.sqlite3, with the home folder's .local/state when
// XDG_STATE_HOME is not an absolute path (the values of the variables; nullptr: not set). The
// home folder is HOME as homeFolderFrom reads it. Empty when HOME is not set, empty or not an
// absolute path: the history has no place then.
std::string historyPathFrom(const char* xdgStateHome, const char* homeVariable);
// The same from this process's environment, with the home folder drive C: and the settings
// take (system/HomeFolder).
std::string defaultHistoryPath();

struct RecordedFile {
    std::string programPath; // the source as listed (code page 932)
    std::string sourceHost;
    std::string targetHost; // copy: the target written; join: empty (the output is the transfer's)
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // the source's modification time, ns since the epoch
    std::string sha256; // of the bytes written (join: of the file's bytes read); may be empty
    // copy: what the target is (its file system and path inside it), so that it is found again
    // by any path that reaches it; an empty volume when not known (a join, an older record).
    PathIdentity targetIdentity = {};
};

struct TransferRecord {
    std::int64_t id = 0;     // given by the database
    std::int64_t timeMs = 0; // ms since the epoch
    std::string user;
    std::string machine;
    std::string command;    // "copy" or "join"
    std::string invocation; // how it was asked for: "vorpel" (the window) or the command line
    std::string listProgram;
    std::string listHost;
    std::string listSha256;
    std::string destinationProgram; // copy: the folder; join: the output file
    std::string destinationHost;
    std::string destinationSha256; // join: of the output written; copy: empty
    // What the destination is (copy: the folder; join: the output file); an empty volume when
    // not known (an older record, a path on no mount the system names).
    PathIdentity destinationIdentity;
    std::vector<RecordedFile> files;
    std::size_t fileCount = 0; // when read back without the files
};

// A piece of a transfer that waited in the pending file (system/PendingRecords): the transfer's
// facts and the files written since the piece before it. Every piece of one run has the same
// runKey.
struct PendingTransfer {
    std::string runKey;
    TransferRecord record;          // its files the piece's own
    std::int64_t firstPosition = 0; // the place of record.files.front() among the transfer's files
};

// Which transfers a query wants; every field left empty matches all.
struct HistoryFilter {
    std::optional<std::int64_t> id;
    std::string listHost;
    std::string destinationHost;
    // What destinationHost is, when known: a transfer that recorded its destination's identity
    // matches by it, whatever path reached that destination then or now; one that did not (an
    // older record) matches by destinationHost.
    std::optional<PathIdentity> destinationIdentity;
    // The name of a machine profile (ASCII case ignored): its sends and receives match too,
    // besides the transfers to the destination above (when one is set).
    std::string machineProfile;
    // Upper-cased file name (code page 932) of a source; with fileProgramKey set, only the file
    // of that program path, or the one lying at fileHost.
    std::string fileNameKey;
    std::string fileProgramKey; // upper-cased program path
    std::string fileHost;
    std::optional<std::int64_t> sinceMs; // time >= since
    std::optional<std::int64_t> untilMs; // time < until
    std::size_t limit = 0;               // 0: all
};

// One file's transfer: the file, and the transfer it went with (its files left empty).
struct FileTransfer {
    TransferRecord transfer;
    RecordedFile file;
};

// What of a stored row could not be read back as the history writes it: the names of its
// columns that hold NULL where a value must be, a value of the wrong kind, or a digest that is
// not 64 lower-case hexadecimal digits. Such a field is handed over empty (0 for a number),
// never as if it were true. Empty: the row is whole.
using RowDamage = std::vector<std::string>;

// What a streamed read hands over, row by row, as the database gives them: nothing is held
// beyond the row at hand. A callback returns false to end the read there.
struct HistoryStream {
    // Each transfer matching the filter, newest first, with fileCount set and files empty.
    std::function<bool(const TransferRecord&, const RowDamage&)> transfer;
    // Each file of the transfer handed over last, in the order it was written, before the next
    // transfer. None: the files are not read at all.
    std::function<bool(const RecordedFile&, const RowDamage&)> file = {};
};

// One file's transfer as a streamed read hands it over (the transfer's fileCount set), with the
// damage of each of its rows.
using FileTransferVisitor =
    std::function<bool(const FileTransfer&, const RowDamage& transfer, const RowDamage& file)>;

// A stored SHA-256 the history can vouch for: 64 lower-case hexadecimal digits.
bool isSha256Hex(std::string_view text);

// A failure of the history: of its database (SQLite's extended result code and the reason in
// Japanese), or a refusal of the history's own (no place for it, a database of a newer
// version; code 0).
using HistoryError = SqliteError;

class TransferHistory {
public:
    static constexpr int kSchemaVersion = 3;

    // Opens the database, creating it (and its folder) when missing, and brings its schema up to
    // date. Throws HistoryError.
    explicit TransferHistory(const HistoryPlace& place);
    // Opens an existing database to read it, read-only: it is never written, its journal mode
    // never changed and an older schema read as it is (every version has the tables and
    // columns read; later ones add indexes). nullptr when there is none, or an empty file.
    // Throws HistoryError: a newer schema, a folder in its place, a table or column missing.
    static std::unique_ptr<TransferHistory> openForReading(const HistoryPlace& place);
    ~TransferHistory();
    TransferHistory(const TransferHistory&) = delete;
    TransferHistory& operator=(const TransferHistory&) = delete;

    // Adds the transfer and its files in one transaction; returns its id. Throws HistoryError.
    std::int64_t add(const TransferRecord& record);
    // Adds one more file to the transfer id, at position among its files, in a transaction of its
    // own. Throws HistoryError.
    void addFile(std::int64_t transferId, std::int64_t position, const RecordedFile& file);
    // Adds the pieces in one transaction. A piece whose transfer is already here (the same time,
    // user, machine, command, invocation, list and destination) joins it, and a file already at
    // its position is kept: adding the same pieces twice adds nothing the second time. Throws
    // HistoryError.
    void addPending(const std::vector<PendingTransfer>& pieces);

    // Transfers matching filter, newest first, with fileCount set; files when withFiles.
    std::vector<TransferRecord> transfers(const HistoryFilter& filter, bool withFiles);
    // Files matching filter's file fields, newest transfer first.
    std::vector<FileTransfer> fileTransfers(const HistoryFilter& filter);
    // The same as transfers and fileTransfers, streamed: one query, newest transfer first, each
    // row handed over as it is read and none kept, with what of it is damaged. A million files
    // are read in the memory of one.
    void streamTransfers(const HistoryFilter& filter, const HistoryStream& stream);
    void streamFileTransfers(const HistoryFilter& filter, const FileTransferVisitor& visit);
    // The last file written by a copy to the target that is identity (when known, and for the
    // records that hold one), or that lay at targetHost (the records that hold no identity).
    std::optional<RecordedFile> lastSentTo(const std::string& targetHost,
                                           const std::optional<PathIdentity>& identity = {});

    int schemaVersion();

private:
    TransferHistory(const HistoryPlace& place, bool create);
    static std::unique_ptr<SqliteDatabase> open(const HistoryPlace& place, bool create);
    void migrate();
    void checkReadable();
    std::int64_t insertTransfer(const TransferRecord& record);
    std::optional<std::int64_t> findTransfer(const TransferRecord& record);
    std::unique_ptr<SqliteDatabase> db_;
    // A copy adds its files one commit each: the statement is made once. After db_, so that it
    // ends first.
    std::unique_ptr<SqliteStatement> fileInsert_;
    std::string path_;
    bool empty_ = false; // read: a database with no tables at all
    // The identity columns are there (schema 3 on): an older database read as it is has none,
    // and every record in it is matched by its host paths.
    bool identities_ = true;
};

// Fills in the time (now), the user and the machine (this process's) where record leaves them
// empty: what every run's record says of when, by whom and where.
void stampTransfer(TransferRecord& record);

// Adds record to the history at place, never throwing: nullopt when recorded, else the message
// the user gets (UTF-8). The time, user and machine are filled in here when empty.
std::optional<std::string> recordTransfer(const HistoryPlace& place, TransferRecord record);

// The upper-cased name of the last part of a program path, the key a file is looked up by.
std::string fileNameKey(const std::string& programPath);

} // namespace vorpel
