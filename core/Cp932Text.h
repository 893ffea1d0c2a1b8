#pragma once
// Code page 932 (Shift-JIS) text as the program keeps it: std::string of raw bytes.
// A lead byte 0x81-0x9F or 0xE0-0xFC starts a two-byte character whose trail byte may be
// 0x5C ("\"), 0x7C ("|") or a letter, so every search here walks characters, never bytes.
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
