/*
 * Turns link file bytes into a list of lines by recording where each line starts, then cuts the
 * lines out as views on demand. Both constructors end in fromFileBytes, so one routine decides
 * where lines break. Copies share the text block, which stays unchanged once built;
 * withTabsExpanded adds a second block for the lines that hold a TAB. Indexing looks in that block
 * first and falls back to the raw bytes; iteration, comparison and toVector all read through
 * indexing.
 */
#include "core/LinkLines.h"

#include "core/LinkText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vorpel {

namespace {

// Offsets are stored in 32 bits, the closing one included, so the text must stay below this
// length.
constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();

// The length of the break that ends a line running from lineStart to next (where the next
// line, or the end of the text, begins): 2 for CR LF, 1 for a lone CR or LF, 0 for a last line
// that ends without one.
std::size_t breakLength(const std::string& bytes, std::size_t lineStart, std::size_t next)
{
    if (next == lineStart)
        return 0;
    const char last = bytes[next - 1];
    // The size test keeps next - 2 from reaching back before lineStart when the line is a lone LF.
    if (last == '\n')
        return next - lineStart >= 2 && bytes[next - 2] == '\r' ? 2 : 1;
    return last == '\r' ? 1 : 0;
}

} // namespace

LinkLines::LinkLines(const std::vector<std::string>& lines)
{
    std::string bytes;
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size() + 1;
    bytes.reserve(total);
    for (const std::string& line : lines) {
        // fromFileBytes would split such a line in two and shift the index of every later one.
        if (line.find_first_of("\r\n") != std::string::npos)
            throw std::invalid_argument("a line of a list holds no line break");
        bytes += line;
        // The last line gets a break too: {"a", ""} becomes "a\n\n", which reads back as two
        // lines, while "a\n" would lose the empty one.
        bytes += '\n';
    }
    *this = fromFileBytes(std::move(bytes));
}

LinkLines::LinkLines(std::initializer_list<std::string_view> lines)
    : LinkLines(std::vector<std::string>(lines.begin(), lines.end()))
{}

LinkLines LinkLines::fromFileBytes(std::string bytes)
{
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    if (end >= kMaxText)
        throw std::length_error("link list text too large");
    const char* const data = bytes.data();

    // Counted first, so the offsets take exactly the room they need: a growing vector would
    // briefly hold half as much again.
    std::size_t breaks = 0;
    for (std::size_t pos = 0; pos < end;) {
        const void* found = std::memchr(data + pos, '\n', end - pos);
        const std::size_t lf =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : end;
        // Every CR is a break of its own, except one right before an LF.
        for (std::size_t i = pos; i < lf; ++i) {
            // A CR that ends the text has i + 1 == lf as well, but then lf == end, so it still
            // counts.
            if (data[i] == '\r' && !(i + 1 == lf && lf < end))
                ++breaks;
        }
        if (lf == end)
            break;
        ++breaks;
        pos = lf + 1;
    }
    // An empty text passes as ending with a break, so it counts no lines and starts holds just the
    // closing 0.
    const bool endsWithBreak = end == 0 || data[end - 1] == '\r' || data[end - 1] == '\n';
    const std::size_t count = endsWithBreak ? breaks : breaks + 1;

    auto text = std::make_shared<Text>();
    // For "a\r\nb" breaks is 1 and count is 2, and starts becomes 0, 3, 4.
    text->starts.reserve(count + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && i + 1 < end && data[i + 1] == '\n')
            ++i;
        text->starts.push_back(static_cast<std::uint32_t>(start));
        start = i + 1;
    }
    if (start < end)
        text->starts.push_back(static_cast<std::uint32_t>(start));
    text->starts.push_back(static_cast<std::uint32_t>(end));
    // data must not be read after this move: a short string's bytes may lie inside the string
    // object itself.
    text->bytes = std::move(bytes);

    LinkLines lines;
    lines.text_ = std::move(text);
    return lines;
}

std::string_view LinkLines::rawLine(std::size_t index) const
{
    const std::size_t start = text_->starts[index];
    const std::size_t next = text_->starts[index + 1];
    const std::size_t length = next - start - breakLength(text_->bytes, start, next);
    return std::string_view(text_->bytes).substr(start, length);
}

std::string_view LinkLines::operator[](std::size_t index) const
{
    if (expanded_) {
        const std::uint64_t word = expanded_->hasTab[index / 64];
        const std::uint64_t bit = std::uint64_t{1} << (index % 64);
        if (word & bit) {
            const std::size_t place =
                expanded_->countBefore[index / 64] + std::popcount(word & (bit - 1));
            const std::size_t start = expanded_->starts[place];
            return std::string_view(expanded_->bytes)
                .substr(start, expanded_->starts[place + 1] - start);
        }
    }
    return rawLine(index);
}

LinkLines LinkLines::withTabsExpanded() const
{
    LinkLines shown = *this;
    // The loop below expands from the raw text, so a list that is already expanded gives the same
    // lines again.
    shown.expanded_.reset();
    const std::size_t count = size();
    // count is tested first because a default-constructed list has no text_ to search.
    if (count == 0 || text_->bytes.find('\t') == std::string::npos)
        return shown;

    auto expanded = std::make_shared<Expanded>();
    expanded->hasTab.assign((count + 63) / 64, 0);
    expanded->countBefore.assign((count + 63) / 64, 0);
    std::uint32_t withTab = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Set before the TAB test can skip the line: each group needs its count, even when its
        // first line has no TAB.
        if (i % 64 == 0)
            expanded->countBefore[i / 64] = withTab;
        const std::string_view raw = rawLine(i);
        if (raw.find('\t') == std::string_view::npos)
            continue;
        expanded->hasTab[i / 64] |= std::uint64_t{1} << (i % 64);
        ++withTab;
        expanded->starts.push_back(expanded->bytes.size());
        expanded->bytes += ExpandTabs(raw, 8);
    }
    // The closing offset gives the last expanded line its end, since operator[] reads starts[place
    // + 1].
    expanded->starts.push_back(expanded->bytes.size());
    expanded->bytes.shrink_to_fit();
    expanded->starts.shrink_to_fit();
    shown.expanded_ = std::move(expanded);
    return shown;
}

std::vector<std::string> LinkLines::toVector() const
{
    std::vector<std::string> lines;
    lines.reserve(size());
    for (const std::string_view line : *this)
        lines.emplace_back(line);
    return lines;
}

std::size_t LinkLines::storageBytes() const
{
    std::size_t bytes = 0;
    // A shared block counts in full for each list holding it, so adding a raw list and its
    // expanded one counts the text twice.
    if (text_)
        bytes += text_->bytes.capacity() + text_->starts.capacity() * sizeof(std::uint32_t);
    if (expanded_)
        bytes += expanded_->bytes.capacity() + expanded_->starts.capacity() * sizeof(std::size_t)
            + expanded_->hasTab.capacity() * sizeof(std::uint64_t)
            + expanded_->countBefore.capacity() * sizeof(std::uint32_t);
    return bytes;
}

bool operator==(const LinkLines& a, const LinkLines& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const LinkLines& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace vorpel
