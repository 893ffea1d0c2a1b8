#pragma once
// Rules of the list editor that need no window: the save dialog's default extension for the
// selected filter entry, and the link line made from a picked file.
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// Default extension of the list editor's save dialog for the 1-based filter entry maskNo:
// 1 "lst", 2 "txt", 3 and 4 the extension of the first or second user type's mask, 5 "lst",
// 6 "" (none). Any other value gives none: the dialog keeps the extension it last had.
//
// A user mask is stored as a pattern ("*.nc"), while the dialog wants a bare extension, so the
// mask is reduced: its first pattern (up to a ";"), then the part after the last "."; a mask
// without a "." or whose extension holds a wildcard ("*.*", "*.", "*.n?") gives "" (none).
std::optional<std::string> saveDefaultExtension(int maskNo, std::string_view user1Mask,
                                                std::string_view user2Mask);

// The extension part of one user mask as described above (code page 932 bytes).
std::string maskExtension(std::string_view mask);

// A link file's bytes as the editor holds them: CR LF and lone CR become LF, the editor's only
// line break; every other byte stays, NUL bytes included, so that saving an unchanged text
// gives the file back (system/EditorBytes writes it back with CR LF). Line ends are found byte
// by byte: no trail byte is a CR or an LF, and a lead byte cut off before a line end belongs to
// its line.
std::string editorTextFromFile(std::string_view fileBytes);

// The link line for a picked file: "FILE=" followed by its path, unchanged.
std::string clipboardEntry(std::string_view pickedPath);

} // namespace vorpel
