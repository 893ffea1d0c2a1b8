#pragma once
// Code page 932 <-> Unicode, the one codec of the program: link lines, paths, settings values,
// the editor's text, the search text and host file names all go through it. This half needs no
// Qt (vorpel-batch runs on it alone); platform/Codec gives the windows the same conversions to
// and from QString.
//
// The characters come from iconv's "CP932" (Windows-31J; never "SHIFT_JIS", whose table turns
// "\" into a yen sign and "~" into an overline). Where iconv lacks a character that Windows'
// code page 932 has, the codec follows Windows: 0x80 <-> U+0080, 0xA0 <-> U+F8F0, 0xFD <-> U+F8F1,
// 0xFE <-> U+F8F2, 0xFF <-> U+F8F3. Every other byte that forms no character (a lead byte whose
// pair is not assigned, or one cut off at the end of the text) is a raw byte: it decodes to the
// private-use code point kRawByteBase + byte and encodes back to that byte. A raw lead byte never
// takes the next byte with it, so the byte after it is decoded on its own. That range lies clear
// of the code page's own user-defined area (0xF040-0xF9FC <-> U+E000-U+E757) and of Windows'
// U+F8F0-3.
//
// What holds, for every byte string: encoding its decoded text gives bytes that decode to the
// same text. It does not always give the same bytes. Code page 932 has some characters under two
// or three codes (the NEC row 13, the NEC-selected IBM extensions in rows 0xED-0xEE and the IBM
// extensions in rows 0xFA-0xFC: 398 two-byte codes that are a character's second or third code);
// both decode to the one character and the encoder writes it in the code iconv chooses. Where a
// raw lead byte stands before such a character and would pair with the first byte of that code,
// the encoder writes another code of the character instead (the one the text was read with is
// always such a code). Keeping the very bytes a character was read with is left to whoever holds
// them (the list editor keeps its loaded bytes for every character the user did not touch; see
// Cp932Writer's preferred code).
#include "core/Cp932Text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

inline constexpr char16_t kRawByteBase = 0xF700;

// Host file names are UTF-8; program names are code page 932, converted by the same codec so
// that every program name has a host name and back (as text: see above). Empty optional for
// broken UTF-8 and for a name code page 932 cannot write (Cp932Writer).
std::optional<std::string> cp932ToUtf8(std::string_view bytes);
std::optional<std::string> utf8ToCp932(std::string_view bytes);

// True when every byte is below 0x80: such text is the same in code page 932, UTF-8 and Latin-1.
bool isAsciiText(std::string_view bytes);

// Decodes bytes into UTF-16 units at out, which has room for bytes.size() units (a character
// never takes more units than bytes); returns the number of units written. Every unit is a BMP
// code point, never a surrogate.
std::size_t decodeCp932Units(std::string_view bytes, char16_t* out);

// Why a character was not written.
enum class Cp932Refusal {
    NotInCodePage, // code page 932 has no such character, or iconv would write it as a different
                   // ASCII character ("¥" as "\"), which would change a path's meaning
    JoinsRawByte,  // the raw lead byte written before it would pair with every code it has, so
                   // the two would read back as another character
};

// Writes code page 932 text one character at a time so that it decodes to the same characters:
// each character in its code, and after a raw lead byte in a code whose first byte does not
// pair with it. Nothing is ever replaced by "?": a character that cannot be written so is
// refused and nothing of it is appended.
class Cp932Writer {
public:
    explicit Cp932Writer(std::string& out) : out_(out) {}

    // Appends the bytes of c. preferred (a one-byte code, or lead << 8 | trail) is used when it
    // is one of c's codes and fits after the byte before; otherwise the codec's own code, then
    // c's other codes, are tried.
    std::optional<Cp932Refusal> put(char32_t c, unsigned preferred = 0);

private:
    std::string& out_;
    int rawLead_ = -1; // the raw lead byte written last, when the last character was one
};

// Appends the code page 932 bytes of the code point c on its own, with no byte before it to
// consider; false (nothing appended) when the code page cannot hold it (NotInCodePage above).
bool appendCp932(std::string& out, char32_t c);

// Every code of the BMP character c, the encoder's own first; an empty list when it has none.
// Most characters have one; the characters code page 932 has twice or three times have more.
struct Cp932Codes {
    unsigned codes[3] = {0, 0, 0};
    int count = 0;
};
Cp932Codes cp932CodesOf(char16_t c);

// Every code that decodes to a character the encoder writes with another code, with that code:
// the 398 codes described above.
const std::vector<cp932::SameCharacterCode>& cp932SameCharacterCodes();

// The character that text holding c reads back as once written: c itself, except for the
// characters iconv writes in the code of another one (U+301C WAVE DASH is written 0x8160, which
// reads as U+FF5E; likewise U+2212, U+2014, U+2016, U+00A2, U+00A3 and U+00AC). Text the user
// brings in takes these at once, so that what is shown is what will be saved. Derived from the
// codec's own tables: it cannot disagree with what encoding and decoding do.
char32_t cp932OwnCharacter(char32_t c);

// True when lead (a lead byte) followed by trail decodes as one character.
bool cp932FormsPair(unsigned char lead, unsigned char trail);

// The same rule as a table for cp932::charLength: whatever splits code page 932 bytes into
// characters (the search, the editor's codes) splits them as the decoder does.
const cp932::PairRule& cp932PairRule();

// The byte that a UTF-16 unit stands for when it has no visible glyph of its own and is shown as
// a mark holding the byte's value: raw bytes, Windows' 0x80, 0xA0, 0xFD-0xFF, and the control
// characters other than TAB, LF, CR and form feed.
std::optional<unsigned char> markedByteOf(char16_t unit);

} // namespace vorpel
