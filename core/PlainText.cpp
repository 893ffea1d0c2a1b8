/*
 * Cuts text at its first NUL, splits it into lines and compares it without regard to ASCII case,
 * byte by byte and independent of any locale.
 */
#include "core/PlainText.h"

namespace vorpel {
namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

std::string_view beforeNul(std::string_view text)
{
    // Without a NUL, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineEnd = text.find_first_of("\r\n", start);
        if (lineEnd == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, lineEnd - start));
        start = lineEnd + 1;
        // Skips the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb" gives
        // "a" and "b".
        if (text[lineEnd] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    // The size test comes first, as the subtraction would wrap around for a suffix longer than
    // text.
    return text.size() >= suffix.size()
        && equalsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace vorpel
