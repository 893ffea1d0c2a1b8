#pragma once
// Code page 932 <-> Unicode, the one codec of the program: link lines, paths, settings values,
// the editor's text, the search text and host file names all go through it. This half needs no
// Qt (vorpel-batch runs on it alone); platform/Codec gives the windows the same conversions to
// and from QString.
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
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

inline constexpr char16_t kRawByteBase = 0xF700;

// Host file names are UTF-8; program names are code page 932, converted by the same codec so
// that every program name has a host name and back. Empty optional for broken UTF-8 and for a
// name code page 932 cannot hold.
std::optional<std::string> cp932ToUtf8(std::string_view bytes);
std::optional<std::string> utf8ToCp932(std::string_view bytes);

// True when every byte is below 0x80: such text is the same in code page 932, UTF-8 and Latin-1.
bool isAsciiText(std::string_view bytes);

// Decodes bytes into UTF-16 units at out, which has room for bytes.size() units (a character
// never takes more units than bytes); returns the number of units written. Every unit is a BMP
// code point, never a surrogate.
std::size_t decodeCp932Units(std::string_view bytes, char16_t* out);

// Appends the code page 932 bytes of the code point c; false (nothing appended) when the code
// page cannot hold it, or when iconv would write it as a different ASCII character ("¥" as "\"),
// which would change a path's meaning.
bool appendCp932(std::string& out, char32_t c);

// The byte that a UTF-16 unit stands for when it has no visible glyph of its own and is shown as
// a mark holding the byte's value: raw bytes, Windows' 0x80, 0xA0, 0xFD-0xFF, and the control
// characters other than TAB, LF, CR and form feed.
std::optional<unsigned char> markedByteOf(char16_t unit);

} // namespace vorpel
