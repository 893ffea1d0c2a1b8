#pragma once
// Text jobs that several rules share, each written once. They work on bytes: CR, LF and NUL are
// below 0x40, where no trail byte of a double-byte character lies, so a byte walk cannot cut a
// code page 932 character; ASCII letters compared without case are single bytes likewise.
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// The text before its first NUL byte, or the whole text when it holds none: a file's text ends
// at its first NUL wherever the program reads text.
std::string_view beforeNul(std::string_view text);

// The lines of text: a line ends at CR LF, a lone LF or a lone CR. A last line without a line end
// counts; a line end at the very end opens no further line, and an empty text has no lines.
std::vector<std::string> linesOf(std::string_view text);

// Equal, or ending with suffix, when ASCII letters are compared without their case; every other
// byte must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

} // namespace vorpel
