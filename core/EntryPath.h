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

// The path EntryPath gives, and the same path as the line spells it. Upper-casing keeps every
// byte length and character boundary, so the bytes the lookup path is cut from the upper-cased
// line are the same bytes of the line as written: listed holds them in their own case (small
// letters, escape sequences and all). A special entry's path is built from the sub-program
// table, not spelled in the line: its listed path is the resolved one.
struct EntryPaths {
    std::string path;   // what the file is looked up by (EntryPath)
    std::string listed; // the same path in the list's own spelling
};
EntryPaths EntryPathAsListed(std::string_view shownLine, EntryVariant variant);

// Resolves the upper-cased entry part of a "\REL\" or "\NEC_PC\" entry through the sub-program
// table: "FILE=" removed, "\E9" and "\N9" read as "\O9", blanks removed, ".NC0" added when there is
// no extension, and every "REL" replaced by the folder of the row that the file name matches.
// "" when the file name matches no row.
std::string ResolveSpecialPath(std::string_view upperEntryPart);

} // namespace vorpel
