#pragma once
// One step of the text search over the lines the main window's list shows.
#include "core/LinkLines.h"

#include "core/Cp932Text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

enum class FindDirection { Down, Up };

// Index of the line to select, or -1 when nothing is found (the caller then tells the user and
// leaves the selection as it is).
//
// A line matches when the upper-cased find text (cp932::upperCase) occurs in the upper-cased
// line at a character boundary: a match never starts on the trail byte of a double-byte
// character. Case is always ignored; an empty find text matches nothing. The list shows both
// codes of a character that code page 932 has twice as that one character, so each code in
// sameCharacter is compared as the code it stands for, in the line and in the find text alike.
//
// The line is split into characters by pairs, the rule the list's decoder reads it with: a
// lead byte whose pair is not assigned is a character of its own (shown as a raw byte), and
// the byte after it begins the next character, so text shown after it is found where it is
// shown. Without pairs every lead byte takes the byte after it.
//
// Down examines selected + 1 (0 with nothing selected) up to the last line. Up examines the
// last line first when it is the selected one, otherwise starts at selected - 1 (and finds
// nothing at once when that is below 0), down to line 0. There is no wrap-around.
int findStep(const LinkLines& lines, int selected, std::string_view findText,
             FindDirection direction, std::span<const cp932::SameCharacterCode> sameCharacter = {},
             const cp932::PairRule* pairs = nullptr);

} // namespace vorpel
