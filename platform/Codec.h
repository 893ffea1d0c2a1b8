#pragma once
// Code page 932 <-> Unicode, the one codec of the program: link lines, paths, settings values,
// the editor's text, the search text and host file names all go through it.
//
// Decoding then encoding gives back every byte string as it was. The characters come from
// iconv's "CP932" (Windows-31J; never "SHIFT_JIS", whose table turns "\" into a yen sign and
// "~" into an overline). Where iconv lacks a character that Windows' code page 932 has, the
// codec follows Windows: 0x80 <-> U+0080, 0xA0 <-> U+F8F0, 0xFD <-> U+F8F1, 0xFE <-> U+F8F2,
// 0xFF <-> U+F8F3. Every other byte that forms no character (a lead byte whose pair is not
// assigned, or one cut off at the end of the text) is a raw byte: it decodes to the private-use
// code point kRawByteBase + byte and encodes back to that byte. A raw lead byte never takes the
// next byte with it, so the byte after it is decoded on its own. That range lies clear of the
// code page's own user-defined area (0xF040-0xF9FC <-> U+E000-U+E757) and of Windows' U+F8F0-3.
#include <QChar>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

inline constexpr char16_t kRawByteBase = 0xF700;

// Data texts as Qt shows them. Never fails and loses nothing.
QString decodeCp932(std::string_view bytes);

// A character that code page 932 cannot hold, found while encoding.
struct UnencodableChar {
    QString character; // the character itself (one or two UTF-16 units)
    int line = 1;      // 1-based line of the text where it stands
    int column = 1;    // 1-based column (UTF-16 units) in that line
};

struct EncodeResult {
    std::string bytes;                      // the encoded text when ok
    std::optional<UnencodableChar> failure; // set when a character could not be encoded
    bool ok() const { return !failure.has_value(); }
};

// Text to code page 932. A raw byte's code point becomes that byte again. A character the code
// page cannot hold is reported, never replaced by "?"; so is a character iconv would turn into
// a different ASCII one ("¥" into "\", "‾" into "~"), which would change a path's meaning.
EncodeResult encodeCp932(const QString& text);

// Host file names are UTF-8; program names are code page 932, converted by the same codec so
// that every program name has a host name and back. Empty optional for broken UTF-8 and for a
// name code page 932 cannot hold.
std::optional<std::string> cp932ToUtf8(std::string_view bytes);
std::optional<std::string> utf8ToCp932(std::string_view bytes);

// The byte that a character stands for when it has no visible glyph of its own and is shown
// as a mark holding the byte's value: raw bytes, Windows' 0x80, 0xA0, 0xFD-0xFF, and the
// control characters other than TAB, LF, CR and form feed.
std::optional<unsigned char> byteShownAsMark(QChar c);

} // namespace vorpel
