#pragma once
// The rules of the join that need no window: the output name, the name clash test, and the
// line-by-line reading used when a file does not read as text.
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// True when c does not occur in forbidden.
bool IsAllowedChar(char c, std::string_view forbidden);

// The characters refused while the output name is typed.
inline constexpr std::string_view kJoinForbiddenChars = ",;*?<>|";

// The output name: ".NC" appended when the name has no "." after its last "\" or ":" (walking
// characters, so a trail byte 0x5C is no separator). A final "." counts as an extension.
std::string completeJoinName(std::string_view name);

// True when the name equals one of the paths to join, both upper-cased (code page 932 rules).
// Only the text is compared: the same file named another way is not detected here.
bool joinNameClashesByText(std::string_view name, const std::vector<std::string>& joinList);

// The lines kept when a file that does not read as text is read anyway: the file read as text
// (CR LF is one line end) in pieces of at most 499 bytes, each up to and including its LF; each
// piece cut at its first NUL, one final LF dropped, empty pieces dropped.
std::vector<std::string> fallbackTextLines(std::string_view fileBytes);

// One joined file's text (line ends already CR LF) as the output gets it: a last line without a
// line end is followed by CR LF like every other line, so that the next file's first line
// never continues it ("M30" and "%" stay two lines, never "M30%"). Empty text stays empty.
void endLastLine(std::string& fileText);

} // namespace vorpel
