#pragma once
// The bytes the list editor writes for its text.
//
// Encoding the editor's text afresh would not give the file back: code page 932 has some
// characters under two or three codes (0xED40 and 0xFA5C, 0x8754 and 0xFA4A, ...) and the codec
// writes each in one of them, so a line the user never touched could come back in other bytes.
// So the text is compared with the text it was loaded with, and what is unchanged keeps its
// bytes:
//  - lines: the longest common run of lines in order (a diff), so that every unchanged line is
//    matched to its own bytes whatever was typed, inserted or deleted around it; a line that
//    reads as a loaded line left over by the diff (a moved or copied line) takes that line's
//    bytes;
//  - characters: a changed line is compared with the loaded line it took the place of, and
//    every character the user did not touch keeps the code it was read with;
//  - a character the user brought in is written in the code the file always uses for it, when
//    the file uses one other than the codec's own, and in the codec's code otherwise.
// Everything goes through Cp932Writer, so the file always reads back as the editor's text: where
// a raw lead byte comes to stand before a character, the character takes a code that does not
// pair with it, and a character no code of which fits is refused.
#include "system/Cp932Codec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

struct EditorBytes {
    std::string bytes;                   // lines separated by CR LF, nothing added at the end
    std::optional<Cp932Refusal> refusal; // set when a character cannot be written (bytes empty)
    std::size_t refusedAt = 0;           // then the index of that character in the edited text
};

// editedText: the editor's text, lines separated by LF (UTF-16). loadedText: the bytes the editor
// was loaded with, as editorTextFromFile gave them (empty in new mode).
EditorBytes editorFileBytes(std::u16string_view editedText, std::string_view loadedText);

} // namespace vorpel
