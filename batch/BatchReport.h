#pragma once
// What one run of vorpel-batch found and did, and its machine-readable form (--json).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorpel {

struct BatchFailure {
    std::string path;   // program path, code page 932
    std::string reason; // UTF-8: what failed and the system's reason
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
};

struct VerifiedFile {
    std::string path;   // the source's program path
    std::string target; // the destination file's host path ("" when missing)
    VerifyState state = VerifyState::Same;
    std::string sourceSha256;
    std::string targetSha256;
    std::string sentSha256; // of the last transfer recorded to target, "" when none
    std::string reason;     // Unreadable: why (UTF-8)
};

// The JSON name and the terminal's words for each state.
const char* verifyStateKey(VerifyState state);
std::string verifyStateText(VerifyState state);

struct BatchReport {
    std::string command;                // "check", "copy" or "join"
    std::string list;                   // LIST as a program path
    std::string target;                 // DEST or OUT as a program path ("" for check)
    std::size_t files = 0;              // lines that name a file
    std::size_t found = 0;              // of them, existing files
    std::size_t copied = 0;             // copy: targets written
    std::size_t joined = 0;             // join: files appended to OUT
    std::uint64_t bytes = 0;            // copy: bytes copied; join: bytes written to OUT
    std::vector<std::string> missing;   // program paths, in list order
    std::vector<BatchFailure> failed;   // copy: files that could not be copied
    std::vector<std::string> kept;      // copy: targets left as they were (no --replace)
    std::vector<std::string> emptyText; // join: files whose text came out empty
    std::vector<SentFile> sent;         // copy: targets written; join: files appended
    std::string sha256;                 // join: of OUT as written
    std::vector<VerifiedFile> verified; // verify: every found file, in list order
    std::string historyError;           // UTF-8: why the transfer was not recorded
    bool recorded = false;              // copy, join: the transfer is in the history
    std::string error;                  // UTF-8: what stopped the command, "" when nothing did
    bool interrupted = false;
};

// One JSON object, on one line, ended by a line feed. Paths are decoded from code page 932.
std::string batchReportJson(const BatchReport& report, int exitCode);

// A program path as UTF-8 for the terminal.
std::string terminalText(const std::string& programPath);

} // namespace vorpel
