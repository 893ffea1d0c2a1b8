#pragma once
// The parts of a program path ("D:\NC\TW\O9500.NC0") that the rules take apart: its folder, its
// file name and whether it has an extension. Separators are "\" and ":" found by walking code
// page 932 characters, so the trail byte 0x5C of a character such as 0x95 0x5C never splits a path.
#include <string>
#include <string_view>

namespace vorpel {

// The path up to its last "\" or ":"; that final "\" is dropped unless it is the first character
// or follows another "\" or a ":", so "C:\NC\A.LST" gives "C:\NC", "C:\A.LST" keeps the root
// "C:\", "C:A.LST" gives "C:" and a bare file name gives "".
std::string folderOfPath(std::string_view path);

// True when a "." follows the last "\" or ":" (a path that ends in "." has an extension).
bool hasExtension(std::string_view path);

// What follows the last "\" or ":"; the whole path when it holds neither.
std::string fileNameOf(std::string_view path);

} // namespace vorpel
