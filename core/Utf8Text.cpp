/*
 * Decodes UTF-8 strictly, one code point at a time, and builds on that a tolerant reading of whole
 * texts. The strict step reports failure without moving the position, and the tolerant loop relies
 * on this to replace one byte and try again at the next.
 */
#include "core/Utf8Text.h"

namespace vorpel {

std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& i)
{
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The caller must keep i below text.size(); this read is not checked.
    const unsigned first = byteAt(i);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (first < 0x80) {
        ++i;
        return first;
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2, c = first & 0x1F, minimum = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, c = first & 0x0F, minimum = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, c = first & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + static_cast<std::size_t>(length) > text.size())
        return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const unsigned next = byteAt(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        c = c << 6 | (next & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += static_cast<std::size_t>(length);
    return c;
}

std::string decodedUtf8(std::string_view bytes)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    if (bytes.starts_with(byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        if (nextUtf8(bytes, i)) {
            text.append(bytes.substr(start, i - start));
        } else {
            text.append(replacement);
            // Skips a single byte, so E3 81 41 becomes two replacements and then "A".
            ++i;
        }
    }
    return text;
}

} // namespace vorpel
