#pragma once
// Turning a link-file line, as the list shows it, into the path of the file it names.
#include <string>
#include <string_view>

namespace vorpel {

// Opening the selected line's file and the presence scan read lines slightly differently:
// Open  - "\REL\" and "\NEC_PC\" count in any letter case; TABs and blanks are removed.
// Scan  - "\REL\" and "\NEC_PC\" count only as written in capitals; TABs and blanks stay in an
//         ordinary entry's path. The scan takes every line, so a special line without "FILE="
//         still resolves.
enum class EntryVariant { Open, Scan };

// The path named by shownLine, upper case apart from a table folder text; "" when the line names
// no file. The comment (from the first "/*", else from the first ";") is cut off, every "FILE="
// in any letter case is removed and the rest, text before the keyword included, is the path.
// The open variant's caller checks first that the upper-cased line contains "FILE=".
std::string EntryPath(std::string_view shownLine, EntryVariant variant);

// Resolves the upper-cased entry part of a "\REL\" or "\NEC_PC\" entry through the sub-program
// table: "FILE=" removed, "\E9" and "\N9" read as "\O9", blanks removed, ".NC0" added when there is
// no extension, and every "REL" replaced by the folder of the row that the file name matches.
// "" when the file name matches no row.
std::string ResolveSpecialPath(std::string_view upperEntryPart);

} // namespace vorpel
