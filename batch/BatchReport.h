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
    std::string error;                  // UTF-8: what stopped the command, "" when nothing did
    bool interrupted = false;
};

// One JSON object, on one line, ended by a line feed. Paths are decoded from code page 932.
std::string batchReportJson(const BatchReport& report, int exitCode);

// A program path as UTF-8 for the terminal.
std::string terminalText(const std::string& programPath);

} // namespace vorpel
