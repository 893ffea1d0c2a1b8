#pragma once
// What vorpel-batch writes to a terminal: names decoded for display with their control bytes
// made visible, and the width they take on the screen.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// A program path (code page 932) as UTF-8 for a report line, control bytes escaped.
std::string terminalText(const std::string& programPath);

// UTF-8 text with every control character (U+0000-U+001F, U+007F-U+009F) written as "\x" and two
// hex digits: a list's bytes reach the terminal as text, never as commands that clear the
// screen, move the cursor or set the window title. Bytes that are not UTF-8 are read as
// decodedUtf8 reads them, so a lone 0x9B cannot act as a control either.
std::string escapeControls(std::string_view utf8Text);

// The columns the text takes on a terminal. ASCII and half-width katakana take one; every other
// character takes two. Full-width characters take two everywhere; the characters whose width
// terminals disagree on (Greek, box drawing, private use) take two here too, so that a line
// measured this way never runs past the edge of the screen.
std::size_t displayWidth(std::string_view utf8Text);

// The end of the text that fits in columns, with "..." in front when something was cut; never
// starts inside a character.
std::string tailInColumns(std::string_view utf8Text, std::size_t columns);

// The text as lines of at most columns columns, for a terminal that would otherwise break it
// wherever its edge falls: a line breaks at a blank (dropped) or next to a double-width
// character, never before closing punctuation ("。", "）") nor after opening ("（"), and only inside a word or a
// character run too long for a line of its own; never inside a character. Every line after the
// first starts with indent blanks. With columns 0 (not a terminal), the text as one line.
std::vector<std::string> wrappedInColumns(std::string_view utf8Text, std::size_t columns,
                                          std::size_t indent);

} // namespace vorpel
