#pragma once
// Rules of the list editor that need no window: the save dialog's default extension for the
// selected filter entry, and the link line made from a picked file.
#include <functional>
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
// gives the file back. Line ends are found byte by byte: no trail byte is a CR or an LF, and a
// lead byte cut off before a line end belongs to its line.
std::string editorTextFromFile(std::string_view fileBytes);

// How the codec writes the text that a loaded line reads as (code page 932 in, out).
using LineAsWritten = std::function<std::string(std::string_view line)>;

// The editor's text (code page 932, lines separated by LF) as the file gets it: lines separated
// by CR LF, nothing added at the end.
//
// Code page 932 has characters with two codes (0xED40 and 0xFA5C, 0x8754 and 0xFA4A, ...), and
// the codec writes each with one of them. So that "更新" changes no line the user did not
// touch, an edited line that reads as one of the loaded lines (loadedText, as
// editorTextFromFile gave it) is written with that loaded line's own bytes: the loaded lines
// whose bytes asWritten changes are matched by their rewritten bytes, first to last. In any
// other line, such a character is written in the code the file uses for it, where the file
// always uses the same one.
std::string fileTextFromEditor(std::string_view editedText, std::string_view loadedText,
                               const LineAsWritten& asWritten);

// The link line for a picked file: "FILE=" followed by its path, unchanged.
std::string clipboardEntry(std::string_view pickedPath);

} // namespace vorpel
