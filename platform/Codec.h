#pragma once
// Code page 932 <-> QString: the windows' face of the codec in system/Cp932Codec, which holds the
// tables, the raw bytes and the UTF-8 conversions (and says how every byte decodes).
#include "system/Cp932Codec.h"

#include <QChar>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// Data texts as Qt shows them. Never fails and loses nothing.
QString decodeCp932(std::string_view bytes);

// A character that code page 932 cannot hold (or, after a raw lead byte, cannot hold without it
// pairing with that byte), found while encoding.
struct UnencodableChar {
    QString character; // the character itself (one or two UTF-16 units)
    int line = 1;      // 1-based line of the text where it stands
    int column = 1;    // 1-based column (UTF-16 units) in that line
    Cp932Refusal reason = Cp932Refusal::NotInCodePage;
};

// Where encoding stopped in text: the refused character's place, as UnencodableChar gives it.
UnencodableChar unencodableAt(const QString& text, qsizetype index, Cp932Refusal reason);

struct EncodeResult {
    std::string bytes;                      // the encoded text when ok
    std::optional<UnencodableChar> failure; // set when a character could not be encoded
    bool ok() const { return !failure.has_value(); }
};

// Text to code page 932 through Cp932Writer: a decoded text always encodes, to bytes that decode
// to it again. A raw byte's code point becomes that byte again. A character the code page cannot
// hold is reported, never replaced by "?"; so is a character iconv would turn into a different
// ASCII one ("¥" into "\", "‾" into "~"), which would change a path's meaning, and a character
// that would pair with the raw lead byte before it.
EncodeResult encodeCp932(const QString& text);

// text with each character that code page 932 writes as another (cp932OwnCharacter) replaced by
// that other: what the user types or pastes is shown as it will be saved.
QString withCp932OwnCharacters(const QString& text);

// The byte that a character stands for when it is shown as a mark (markedByteOf).
std::optional<unsigned char> byteShownAsMark(QChar c);

} // namespace vorpel
