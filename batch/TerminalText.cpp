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
    char32_t code = 0;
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
        characters.push_back({start, c ? columnsOf(*c) : 1, c.value_or(U'\uFFFD')});
    }
    return characters;
}

// Punctuation that closes what stands before it: a line never starts with it.
bool closesText(char32_t c)
{
    static constexpr std::u32string_view kClosing = U"、。，．）」』】〕？！ー・：；,.:;)]}!?";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Punctuation that opens what follows it: a line never ends with it.
bool opensText(char32_t c)
{
    static constexpr std::u32string_view kOpening = U"（「『【〔([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

// Whether a line may break between characters[i - 1] and characters[i].
bool breakBefore(const std::vector<Character>& characters, std::size_t i)
{
    const Character& before = characters[i - 1];
    const Character& after = characters[i];
    if (closesText(after.code) || after.code == U' ' || opensText(before.code))
        return false;
    return before.code == U' ' || before.columns == 2 || after.columns == 2;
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

std::vector<std::string> wrappedInColumns(std::string_view utf8Text, std::size_t columns,
                                          std::size_t indent)
{
    const std::vector<Character> characters = charactersOf(utf8Text);
    std::size_t total = 0;
    for (const Character& character : characters)
        total += character.columns;
    if (columns == 0 || total <= columns)
        return {std::string(utf8Text)};
    if (indent + 2 > columns) // room for one double-width character after the indent
        indent = 0;

    const auto textOf = [&](std::size_t from, std::size_t to) {
        const std::size_t begin = characters[from].start;
        const std::size_t end = to < characters.size() ? characters[to].start : utf8Text.size();
        return std::string(utf8Text.substr(begin, end - begin));
    };
    std::vector<std::string> lines;
    std::size_t first = 0;
    while (first < characters.size()) {
        const std::size_t room = lines.empty() ? columns : columns - indent;
        // The longest run from first that fits, and within it the last place a line may break.
        std::size_t used = 0;
        std::size_t end = first;
        std::size_t lastBreak = first;
        while (end < characters.size() && used + characters[end].columns <= room) {
            used += characters[end].columns;
            ++end;
            if (end < characters.size() && breakBefore(characters, end))
                lastBreak = end;
        }
        if (end == first) // a character wider than the room: it goes on a line of its own
            ++end;
        if (end < characters.size() && lastBreak > first)
            end = lastBreak;
        std::size_t last = end; // blanks before the break are dropped
        while (last > first && characters[last - 1].code == U' ')
            --last;
        lines.push_back((lines.empty() ? std::string() : std::string(indent, ' '))
                        + textOf(first, last));
        first = end;
        while (first < characters.size() && characters[first].code == U' ')
            ++first;
    }
    return lines;
}

} // namespace vorpel
