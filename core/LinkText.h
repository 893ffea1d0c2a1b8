#pragma once
// A link file's text as the list shows it: its lines, TABs expanded, and the label text of the
// selected line.
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// The lines of a file read as bytes: breaks are CR LF, a lone LF and a lone CR; a break at the
// very end adds no empty line; a NUL byte ends the text. Line breaks are found byte by byte: a CR
// or LF is never part of a valid double-byte character, and a broken lead byte just before a
// break must not join two lines into one.
std::vector<std::string> splitLines(std::string_view fileBytes);

// Every TAB (byte 9) replaced by blanks up to the next tab stop, columns counting bytes (a
// double-byte character takes two), so the text after a TAB starts at column 1 + k * tabWidth.
// A tabWidth below 1 has no tab stops: the TABs are removed.
std::string ExpandTabs(std::string_view text, int tabWidth);

// The line as the list shows it: unchanged, or with its TABs expanded to width 8.
std::string shownLine(std::string_view rawLine);

// What the label shows for a selected line: "" unless the line holds "FILE=" in exactly these
// capitals; otherwise the line cut before its first "/*", or else before its first ";". A view
// into shownLine: a line may be megabytes long.
std::string_view labelText(std::string_view shownLine);

} // namespace vorpel
