#pragma once
// The settings kept in the file beside the executable: sixteen keys in the sections "Main",
// "Recent File List" and "Setting", each with the default the program starts from when the
// file, the section or the key is missing. Texts are code page 932 bytes.
#include "core/IniDocument.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

struct Settings {
    int Left = 10, Top = 10, Width = 640, Height = 540;
    std::string DirPath = "C:\\", CopyPath = "C:\\";
    std::array<std::string, 5> Files; // File1 (most recent) .. File5
    int Mask_No = 1;
    std::string User1_Name = "\xD5\xB0\xBB\xDE"
                             "1"; // "ﾕｰｻﾞ1" in code page 932
    std::string User1_Mask = "*.*";
    std::string User2_Name = "\xD5\xB0\xBB\xDE"
                             "2"; // "ﾕｰｻﾞ2" in code page 932
    std::string User2_Mask = "*.*";
};

// A settings integer: decimal with an optional minus sign, or hexadecimal after "0x" or "$".
// Anything else (empty, letters, a number outside 32 bits) is none, and the key keeps its default.
std::optional<int> parseIniInteger(std::string_view text);

// Every key, defaults where missing. A string key present with an empty value reads as empty.
Settings readSettings(const IniDocument& ini);

// Every key in the program's writing order (Top, Left, Width, Height, DirPath, CopyPath,
// File1..File5, Mask_No, User1_Name, User1_Mask, User2_Name, User2_Mask); integers as decimal
// text, empty strings as empty keys. Nothing else in the document changes.
void writeSettings(IniDocument& ini, const Settings& s);

} // namespace vorpel
