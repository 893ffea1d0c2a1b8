#pragma once
// Code page 932 (Shift-JIS) text as the program keeps it: std::string of raw bytes.
// A lead byte 0x81-0x9F or 0xE0-0xFC starts a two-byte character whose trail byte may be
// 0x5C ("\"), 0x7C ("|") or a letter, so every search here walks characters, never bytes.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel::cp932 {

inline constexpr std::size_t npos = std::string_view::npos;

constexpr bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of the character starting at pos: 2 for a lead byte followed by a byte,
// else 1 (a lone lead byte at the end counts as one character).
std::size_t charLength(std::string_view text, std::size_t pos);

// Which lead byte and trail byte form a character. Not every pair is assigned in code page 932:
// the codec reads a lead byte whose pair is not assigned as a raw byte of its own, and the byte
// after it starts the next character. Whatever splits a line into characters the way the list
// shows them takes the codec's rule (cp932PairRule in system/Cp932Codec) and walks with
// charLength below.
class PairRule {
public:
    void allow(unsigned char lead, unsigned char trail)
    {
        if (isLeadByte(lead))
            pairs_.set(index(lead, trail));
    }
    bool formsPair(unsigned char lead, unsigned char trail) const
    {
        return isLeadByte(lead) && pairs_.test(index(lead, trail));
    }

private:
    // Lead bytes 0x81-0x9F and 0xE0-0xFC: 60 rows of 256 trail bytes.
    static std::size_t index(unsigned char lead, unsigned char trail)
    {
        const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
        return std::size_t{row} * 256 + trail;
    }

    std::bitset<60 * 256> pairs_;
};

// Length in bytes of the character starting at pos under pairs: 2 for a lead byte followed by a
// byte it forms a pair with, else 1. Without a rule (nullptr), every lead byte followed by a
// byte is a pair, as charLength above.
inline std::size_t charLength(const unsigned char* text, std::size_t size, std::size_t pos,
                              const PairRule* pairs)
{
    if (pos + 1 >= size || !isLeadByte(text[pos]))
        return 1;
    return pairs == nullptr || pairs->formsPair(text[pos], text[pos + 1]) ? 2 : 1;
}

// Upper-cases character by character: ASCII a-z, and the double-byte small letters whose
// capitals are also double-byte characters (full-width Latin, Greek, Cyrillic). Half-width
// katakana and trail bytes never change; the byte length never changes.
std::string upperCase(std::string_view text);

// First occurrence of needle at or after from that starts on a character boundary.
// An empty needle is never found.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0);

// The same search for a from that is known to be a character boundary (0, or just after a
// character found before): nothing before it is walked again, so a caller that splits a text
// piece by piece walks it once, however many pieces it has.
std::size_t findFromBoundary(std::string_view text, std::string_view needle, std::size_t from);

inline bool contains(std::string_view text, std::string_view needle)
{
    return find(text, needle) != npos;
}

// Position of the last single-byte character of text that is one of chars (never a trail byte).
std::size_t findLastOf(std::string_view text, std::string_view chars);

// Every occurrence of oldText replaced by newText, searching on character boundaries from the
// left; the replacement is never searched again. An empty oldText leaves text as it is.
std::string replaceText(std::string_view text, std::string_view oldText, std::string_view newText);

// The pieces of text between occurrences of separator found on character boundaries. A
// separator at the very end opens no further piece; an empty text has no pieces.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// A code of a character that code page 932 has more than once (0xED40 for 纊), and the code
// the character is written with (0xFA5C): text compared as characters treats the two as one.
struct SameCharacterCode {
    std::uint16_t code;
    std::uint16_t writtenAs;
};

} // namespace vorpel::cp932
