#include "batch/TerminalProgress.h"

#include <algorithm>

namespace vorpel {
namespace {

constexpr int kBarWidth = 30;
constexpr std::size_t kNameBytes = 40;

// The last kNameBytes bytes of a UTF-8 name, never starting inside a character.
std::string tailOf(const std::string& name)
{
    if (name.size() <= kNameBytes)
        return name;
    std::size_t start = name.size() - kNameBytes;
    while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
        ++start;
    return "…" + name.substr(start);
}

} // namespace

std::string TerminalProgress::line(std::size_t doneFiles, std::size_t totalFiles,
                                   std::uint64_t doneBytes, std::uint64_t totalBytes,
                                   const std::string& currentName)
{
    // By bytes when there are any, so one large file among small ones moves the bar fairly.
    double fraction = 0;
    if (totalBytes > 0)
        fraction = static_cast<double>(doneBytes) / static_cast<double>(totalBytes);
    else if (totalFiles > 0)
        fraction = static_cast<double>(doneFiles) / static_cast<double>(totalFiles);
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    const int percent = static_cast<int>(fraction * 100);

    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
    text += "] " + std::to_string(percent) + "% ";
    text += std::to_string(std::min(doneFiles + 1, totalFiles)) + "/" + std::to_string(totalFiles);
    if (!currentName.empty())
        text += " " + tailOf(currentName);
    return text;
}

void TerminalProgress::show(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                            std::uint64_t totalBytes, const std::string& currentName)
{
    if (!enabled_)
        return;
    std::string text = line(doneFiles, totalFiles, doneBytes, totalBytes, currentName);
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

} // namespace vorpel
