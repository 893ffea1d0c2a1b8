#include "batch/TerminalProgress.h"

#include "batch/TerminalText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vorpel {
namespace {

constexpr std::size_t kWidestBar = 30;
constexpr std::size_t kNarrowestBar = 5;
constexpr std::size_t kNarrowestName = 12;
constexpr std::size_t kDefaultColumns = 80;

} // namespace

std::string TerminalProgress::line(std::size_t doneFiles, std::size_t totalFiles,
                                   std::uint64_t doneBytes, std::uint64_t totalBytes,
                                   const std::string& currentName, std::size_t columns)
{
    // By bytes when there are any, so one large file among small ones moves the bar fairly.
    double fraction = 0;
    if (totalBytes > 0)
        fraction = static_cast<double>(doneBytes) / static_cast<double>(totalBytes);
    else if (totalFiles > 0)
        fraction = static_cast<double>(doneFiles) / static_cast<double>(totalFiles);
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int percent = static_cast<int>(fraction * 100);
    const std::string figures = std::to_string(percent) + "% "
        + std::to_string(std::min(doneFiles + 1, totalFiles)) + "/" + std::to_string(totalFiles);

    // One column stays free at the right edge.
    const std::size_t room = columns > 0 ? columns - 1 : 0;
    if (figures.size() > room)
        return tailInColumns(figures, room);

    // The name gets what is left after the figures and the widest bar that still leaves it a
    // useful piece; in a narrow terminal the bar goes first.
    std::size_t bar = 0;
    const std::size_t besideFigures = room - figures.size();
    const std::size_t barCost = 3; // "[", "]" and the blank after them
    if (besideFigures >= barCost + kNarrowestBar + (currentName.empty() ? 0 : 1 + kNarrowestName))
        bar = std::min(kWidestBar,
                       besideFigures - barCost - (currentName.empty() ? 0 : 1 + kNarrowestName));
    std::string text;
    if (bar > 0) {
        const auto filled = static_cast<std::size_t>(fraction * static_cast<double>(bar));
        text = "[" + std::string(filled, '#') + std::string(bar - filled, ' ') + "] ";
    }
    text += figures;
    const std::size_t used = (bar > 0 ? bar + barCost : 0) + figures.size();
    if (!currentName.empty() && room > used + 1)
        text += " " + tailInColumns(currentName, room - used - 1);
    return text;
}

void TerminalProgress::show(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                            std::uint64_t totalBytes, const std::string& currentName)
{
    if (!enabled_)
        return;
    // Asked at every redraw: a resized terminal gets lines of its new width from the next one.
    const int asked = columns_ ? columns_() : 0;
    const std::size_t columns = asked > 0 ? static_cast<std::size_t>(asked) : kDefaultColumns;
    std::string text = line(doneFiles, totalFiles, doneBytes, totalBytes, currentName, columns);
    if (drawn_ && text == last_)
        return;
    // Carriage return, the line, then erase whatever a longer line before left to its right.
    err_ << '\r' << text << "\x1b[K" << std::flush;
    drawn_ = true;
    last_ = std::move(text);
}

void TerminalProgress::clear()
{
    if (!enabled_ || !drawn_)
        return;
    err_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
    last_.clear();
}

bool progressBarWanted(bool isTerminal, const char* term)
{
    return isTerminal && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

bool progressBarWanted()
{
    return progressBarWanted(::isatty(STDERR_FILENO) == 1, std::getenv("TERM"));
}

int terminalColumns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

} // namespace vorpel
