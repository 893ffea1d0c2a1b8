#pragma once
// What one run of vorpel-batch found and did, and its machine-readable form (--json). The keys
// of that form are a contract with scripts: README and docs/architecture.md list them all; a key
// once written stays, with the same meaning, and kBatchJsonFormat changes only when one must
// change.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

inline constexpr int kBatchJsonFormat = 1;

struct BatchFailure {
    std::string path;   // program path, code page 932
    std::string reason; // UTF-8: what failed and the system's reason
    std::optional<std::string> hostPath = {};
};

// One line of the list that names a file, and what became of its file.
struct BatchEntry {
    std::size_t line = 0;                // 1 for the list's first line
    std::string path;                    // program path as the scan built it
    std::optional<std::string> hostPath; // where the file is, or was looked for; none: no drive
    // check: found, missing, failed. copy: copied, kept, repeated, failed, missing, notCopied.
    // join: joined, emptyText, failed, missing, notJoined.
    std::string state;
    std::string target;                    // copy: the target's program path, "" otherwise
    std::optional<std::string> targetHost; // copy: the target's host path
};

// A file a copy or a join sent, with the SHA-256 of what it wrote.
struct SentFile {
    std::string path;   // the source's program path
    std::string target; // copy: the target's host path; join: empty
    std::uint64_t size = 0;
    std::string sha256; // empty when it could not be hashed
};

// How a file at the destination compares with its source and with what was last sent there.
enum class VerifyState {
    Same,                 // the destination holds the source's bytes
    Missing,              // nothing of that name at the destination
    ChangedAtDestination, // the destination differs from what was sent; the source does not
    ChangedAtSource,      // the source differs from what was sent; the destination does not
    ChangedOnBothSides,   // both differ from what was sent
    NeverSent,            // they differ and no transfer to that place is recorded
    Unreadable,           // one side could not be read
    // The destination holds what was last sent there, but that was sent from another source
    // file than the listed one (another job's file of the same name): neither side changed.
    SentFromOtherSource,
};

struct VerifiedFile {
    std::string path;   // the source's program path
    std::string target; // the destination file's host path ("" when missing)
    VerifyState state = VerifyState::Same;
    std::string sourceSha256;
    std::string targetSha256;
    std::string sentSha256; // of the last transfer recorded to target, "" when none
    std::string sentSource; // host path that transfer read its file from, "" when none
    std::string reason;     // Unreadable: why (UTF-8)
};

// The state of a file from the digests of its source, of the destination and of what was last
// sent there (none: no transfer recorded), the one rule of every verify.
VerifyState verifyStateOf(const std::string& source, const std::string& target,
                          const std::optional<std::string>& sent, bool sentFromOtherSource);

// The JSON name and the terminal's words for each state.
const char* verifyStateKey(VerifyState state);
std::string verifyStateText(VerifyState state);

struct BatchReport {
    std::string command;                   // "check", "copy" or "join"; "" before one is known
    std::string list;                      // LIST as a program path, as given
    std::string target;                    // DEST or OUT as a program path, as given ("" for check)
    std::string listPath;                  // LIST as a whole program path (a relative one resolved)
    std::string targetPath;                // DEST or OUT likewise
    std::optional<std::string> listHost;   // host path of LIST
    std::optional<std::string> targetHost; // host path of DEST or OUT
    std::size_t files = 0;              // lines that name a file
    std::size_t found = 0;              // of them, existing files
    std::size_t copied = 0;             // copy: targets written
    std::size_t joined = 0;             // join: files appended to OUT
    std::uint64_t bytes = 0;            // copy: bytes copied; join: bytes written to OUT
    std::vector<std::string> missing;   // program paths, in list order
    std::vector<BatchFailure> failed;   // files that could not be reached or copied
    std::vector<std::string> kept;      // copy: targets left as they were (no --replace)
    std::vector<std::string> repeated;  // copy: sources listed again, copied once
    std::vector<std::string> emptyText; // join: files whose text came out empty
    std::vector<BatchEntry> entries;    // every line that names a file, in list order
    std::vector<SentFile> sent;         // copy: targets written; join: files appended
    std::string sha256;                 // join: of OUT as written
    std::vector<VerifiedFile> verified; // verify: every found file, in list order
    std::string historyError;           // UTF-8: why the transfer was not recorded
    bool recorded = false;              // copy, join: the transfer is in the history
    std::string error;                  // UTF-8: what stopped the command, "" when nothing did
    // Members only some commands write (send: the machine, its preflight and programs), each
    // value already JSON.
    std::map<std::string, std::string> commandJson;
    bool interrupted = false;
};

// The program path as the file namespace looks it up: its last name without the trailing blanks
// and dots Windows ignores ("C:\NC\A.NC " from "FILE=C:\NC\A.NC ;comment" names C:\NC\A.NC).
// A last name of "." or "..", or of nothing else, stays as written.
std::string lookedUpProgramPath(std::string_view programPath);

// One JSON object, on one line, ended by a line feed. Every key is written for every command
// (zero, an empty array or null where it does not apply). Program paths are decoded from code
// page 932 and given as the namespace looks them up (no trailing blank from a commented line).
std::string batchReportJson(const BatchReport& report, int exitCode);

} // namespace vorpel
