#pragma once
// The progress bar of copy and join on standard error, drawn only when that is a terminal that
// can redraw a line (not TERM=dumb): one line redrawn in place, no wider than the terminal, and
// cleared before any other text is written.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace vorpel {

class TerminalProgress {
public:
    // enabled false: every call does nothing (standard error is a file, a pipe or a dumb
    // terminal). columns gives the terminal's width at each redraw (none or 0: 80).
    TerminalProgress(std::ostream& err, bool enabled, std::function<int()> columns = {})
        : err_(err), enabled_(enabled), columns_(std::move(columns))
    {}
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

    // The line for these figures in a terminal of this many columns: it takes at most
    // columns - 1 of them (displayWidth), so that the cursor never reaches the edge, where a
    // terminal would wrap and the next redraw would leave the line behind. The bar narrows,
    // then goes, as the terminal does; the name is cut at its front.
    static std::string line(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                            std::uint64_t totalBytes, const std::string& currentName,
                            std::size_t columns = 80);

private:
    std::ostream& err_;
    bool enabled_;
    std::function<int()> columns_;
    bool drawn_ = false;
    std::string last_;
};

// Whether a progress bar belongs on standard error: it is a terminal, and one that can move
// back to the start of a line and clear it (TERM is not "dumb").
bool progressBarWanted(bool isTerminal, const char* term);
bool progressBarWanted();

// The width of the terminal on fd, 0 when fd is no terminal or does not tell.
int terminalColumns(int fd);

} // namespace vorpel
