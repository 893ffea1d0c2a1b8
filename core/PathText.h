#pragma once
// The parts of a program path ("D:\NC\TW\O9500.NC0") that the rules and the file namespace take
// apart. Separators are found by walking code page 932 characters, so the trail byte 0x5C of a
// character such as 0x95 0x5C ("表") never splits a path.
//
// Two splits, for two readers. The link lines' rules (folderOfPath, hasExtension, ruleFileName)
// split where the program always has: at "\" and at any ":", and nowhere else, so that a list
// keeps meaning what it meant. The file namespace reads a path as this system does: "\" and "/"
// both separate, and ":" only in the drive "X:" at the start (fileNameOfProgramPath).
#include <string>
#include <string_view>

namespace vorpel {

// The path up to its last "\" or ":"; that final "\" is dropped unless it is the first character
// or follows another "\" or a ":", so "C:\NC\A.LST" gives "C:\NC", "C:\A.LST" keeps the root
// "C:\", "C:A.LST" gives "C:" and a bare file name gives "".
std::string folderOfPath(std::string_view path);

// True when a "." follows the last "\" or ":" (a path that ends in "." has an extension).
bool hasExtension(std::string_view path);

// The rules' file name: what follows the last "\" or ":"; the whole path when it holds neither.
// A "/" is part of the name here ("C:\NC/O9000" gives "NC/O9000").
std::string ruleFileName(std::string_view path);

// True when the path starts with a drive: an ASCII letter and ":" ("C:", "d:\NC", "Z:x").
bool startsWithDrive(std::string_view path);

// The name of the file a program path names, as the file namespace finds it: what follows the
// last "\" or "/", or the drive at the start when there is no separator ("C:A.NC" gives "A.NC");
// the whole path when it holds neither. A ":" anywhere else is part of the name. Empty for a path
// that ends in a separator or is only a drive.
std::string_view fileNameOfProgramPath(std::string_view path);

} // namespace vorpel
