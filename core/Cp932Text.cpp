#include "core/Cp932Text.h"

#include <cstdint>
#include <cstring>

namespace vorpel::cp932 {

std::size_t charLength(std::string_view text, std::size_t pos)
{
    if (pos + 1 < text.size() && isLeadByte(static_cast<unsigned char>(text[pos])))
        return 2;
    return 1;
}

namespace {

// Capital of a double-byte small letter in code page 932, or 0 when it has none there.
// Every capital keeps a lead byte, so upper-casing never moves a character boundary.
unsigned upperDoubleByte(unsigned code)
{
    if (code >= 0x8281 && code <= 0x829A) // full-width a-z
        return code - 0x21;
    if (code >= 0x83BF && code <= 0x83D6) // Greek alpha-omega
        return code - 0x20;
    if (code >= 0x8470 && code <= 0x847E) // Cyrillic a-n (0x847F is not a character)
        return code - 0x30;
    if (code >= 0x8480 && code <= 0x8491) // Cyrillic o-ya
        return code - 0x31;
    // Small Roman numerals one to ten exist twice (IBM and NEC-selected IBM extensions); their
    // capitals are written with the NEC row 13 codes, as the code page maps them back.
    if (code >= 0xFA40 && code <= 0xFA49)
        return code - 0xFA40 + 0x8754;
    if (code >= 0xEEEF && code <= 0xEEF8)
        return code - 0xEEEF + 0x8754;
    return 0;
}

} // namespace

std::string upperCase(std::string_view text)
{
    std::string result(text);
    std::size_t i = 0;
    while (i < result.size()) {
        const auto c = static_cast<unsigned char>(result[i]);
        const std::size_t len = charLength(result, i);
        if (len == 2) {
            const unsigned code = (c << 8) | static_cast<unsigned char>(result[i + 1]);
            if (const unsigned upper = upperDoubleByte(code)) {
                result[i] = static_cast<char>(upper >> 8);
                result[i + 1] = static_cast<char>(upper & 0xFF);
            }
        } else if (c >= 'a' && c <= 'z') {
            result[i] = static_cast<char>(c - ('a' - 'A'));
        }
        i += len;
    }
    return result;
}

std::size_t findFromBoundary(std::string_view text, std::string_view needle, std::size_t i)
{
    if (needle.empty() || needle.size() > text.size())
        return npos;
    const std::size_t last = text.size() - needle.size();
    const auto first = static_cast<unsigned char>(needle.front());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Eight bytes at a time past runs that hold neither a lead byte (all of them are 0x81 or
    // above) nor the needle's first byte: every byte there is a character of its own. A line
    // of megabytes is searched at memory speed.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t firstPattern = kOnes * first;
    while (i <= last) {
        while (i + 8 <= last + 1) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            const std::uint64_t matchesFirst = word ^ firstPattern;
            if ((word & kHighs) != 0 || ((matchesFirst - kOnes) & ~matchesFirst & kHighs) != 0)
                break;
            i += 8;
        }
        if (i > last)
            break;
        if (bytes[i] == first && text.compare(i, needle.size(), needle) == 0)
            return i;
        i += i + 1 < text.size() && isLeadByte(bytes[i]) ? 2 : 1;
    }
    return npos;
}

std::size_t find(std::string_view text, std::string_view needle, std::size_t from)
{
    std::size_t i = 0;
    while (i < from)
        i += charLength(text, i);
    return findFromBoundary(text, needle, i);
}

std::size_t findLastOf(std::string_view text, std::string_view chars)
{
    std::size_t found = npos;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = charLength(text, i);
        if (len == 1 && chars.find(text[i]) != std::string_view::npos)
            found = i;
        i += len;
    }
    return found;
}

std::string replaceText(std::string_view text, std::string_view oldText, std::string_view newText)
{
    if (oldText.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t copyFrom = 0;
    for (std::size_t hit = findFromBoundary(text, oldText, 0); hit != npos;) {
        result.append(text.substr(copyFrom, hit - copyFrom));
        result.append(newText);
        copyFrom = hit + oldText.size();
        // The search goes on from the next character boundary, walking characters as before the
        // hit: a needle that ends in a lead byte leaves the next byte a trail byte, never the
        // start of a match.
        std::size_t next = hit;
        while (next < copyFrom)
            next += charLength(text, next);
        hit = findFromBoundary(text, oldText, next);
    }
    result.append(text.substr(copyFrom));
    return result;
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // Each piece starts just after a separator, on a character boundary: the walk goes on
        // from there rather than from the start, which made a long list quadratic.
        const std::size_t found = findFromBoundary(text, separator, start);
        if (found == npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    return pieces;
}

} // namespace vorpel::cp932
