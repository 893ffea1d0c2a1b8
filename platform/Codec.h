#pragma once
// Code page 932 <-> Unicode through iconv's "CP932" (Windows-31J). Never "SHIFT_JIS": its
// table turns "\" into a yen sign and "~" into an overline, which breaks every path.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// Data texts shown by Qt: bytes that do not decode become U+FFFD; the data keeps its bytes.
QString decodeCp932(std::string_view bytes);

// A character that code page 932 cannot hold, found while encoding.
struct UnencodableChar {
    QString character;   // the character itself (one or two UTF-16 units)
    int line = 1;        // 1-based line of the text where it stands
    int column = 1;      // 1-based column (UTF-16 units) in that line
};

struct EncodeResult {
    std::string bytes;                       // the encoded text when ok
    std::optional<UnencodableChar> failure;  // set when a character could not be encoded
    bool ok() const { return !failure.has_value(); }
};

// Text typed by the user, to code page 932. Nothing is ever replaced by "?".
EncodeResult encodeCp932(const QString& text);

// Host file names are UTF-8; program names are code page 932. Empty optional when the bytes
// cannot be converted.
std::optional<std::string> cp932ToUtf8(std::string_view bytes);
std::optional<std::string> utf8ToCp932(std::string_view bytes);

} // namespace vorpel
