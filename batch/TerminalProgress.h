#pragma once
// The progress bar of copy and join on standard error, drawn only when that is a terminal: one
// line redrawn in place, cleared before any other text is written.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace vorpel {

class TerminalProgress {
public:
    // enabled false: every call does nothing (standard error is a file or a pipe).
    TerminalProgress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    ~TerminalProgress() { clear(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // doneFiles of totalFiles (the current one is doneFiles + 1), doneBytes of totalBytes.
    // Redraws only when what the line shows has changed, so a copy of many small blocks does
    // not spend its time on the terminal.
    void show(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
              std::uint64_t totalBytes, const std::string& currentName);
    // Removes the bar (before a report line, and at the end).
    void clear();

    // The line for these figures, width columns at most for the name.
    static std::string line(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                            std::uint64_t totalBytes, const std::string& currentName);

private:
    std::ostream& err_;
    bool enabled_;
    bool drawn_ = false;
    std::string last_;
};

} // namespace vorpel
