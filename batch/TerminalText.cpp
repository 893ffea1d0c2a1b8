#include "batch/TerminalText.h"

#include "core/Utf8Text.h"
#include "system/Cp932Codec.h"

#include <vector>

namespace vorpel {
namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::size_t columnsOf(char32_t c)
{
    if (c < 0x7F)
        return 1;
    const bool halfWidthForm = (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xFFE8 && c <= 0xFFEE);
    return halfWidthForm ? 1 : 2;
}

struct Character {
    std::size_t start;
    std::size_t columns;
};

// The characters of valid UTF-8 text (what decodedUtf8 and escapeControls give).
std::vector<Character> charactersOf(std::string_view text)
{
    std::vector<Character> characters;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> c = nextUtf8(text, i);
        if (!c)
            ++i; // not reached for decoded text; a stray byte takes one column as shown
        characters.push_back({start, c ? columnsOf(*c) : 1});
    }
    return characters;
}

} // namespace

std::string terminalText(const std::string& programPath)
{
    // Decoding never fails: a byte that forms no character decodes to its raw-byte code point.
    return escapeControls(cp932ToUtf8(programPath).value_or(std::string()));
}

std::string escapeControls(std::string_view utf8Text)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const std::string text = decodedUtf8(utf8Text);
    std::string escaped;
    escaped.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t c = nextUtf8(text, i).value_or(U'\uFFFD');
        if (i == start)
            ++i;
        if (isControl(c)) {
            escaped += "\\x";
            escaped.push_back(kHexDigits[(c >> 4) & 0xF]);
            escaped.push_back(kHexDigits[c & 0xF]);
        } else {
            escaped.append(text, start, i - start);
        }
    }
    return escaped;
}

std::size_t displayWidth(std::string_view utf8Text)
{
    std::size_t columns = 0;
    for (const Character& character : charactersOf(utf8Text))
        columns += character.columns;
    return columns;
}

std::string tailInColumns(std::string_view utf8Text, std::size_t columns)
{
    const std::vector<Character> characters = charactersOf(utf8Text);
    std::size_t total = 0;
    for (const Character& character : characters)
        total += character.columns;
    if (total <= columns)
        return std::string(utf8Text);
    constexpr std::string_view kCut = "...";
    if (columns < kCut.size())
        return std::string(kCut.substr(0, columns));
    std::size_t room = columns - kCut.size();
    std::size_t start = utf8Text.size();
    for (auto it = characters.rbegin(); it != characters.rend() && it->columns <= room; ++it) {
        room -= it->columns;
        start = it->start;
    }
    return std::string(kCut) + std::string(utf8Text.substr(start));
}

} // namespace vorpel
