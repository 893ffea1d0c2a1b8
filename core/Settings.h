#pragma once
// The settings kept in the file beside the executable: sixteen keys in the sections "Main",
// "Recent File List" and "Setting". Texts are code page 932 bytes. Each key's section, name,
// default and field are written once, in the table of core/SettingsKeys.h, which reading and
// writing walk.
#include "core/IniDocument.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// Every field is read from the file or its default (readSettings); a value made here holds
// zeros and empty texts until then.
struct Settings {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string DirPath, CopyPath;
    std::array<std::string, 5> Files; // File1 (most recent) .. File5
    int Mask_No = 0;
    std::string User1_Name, User1_Mask, User2_Name, User2_Mask;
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
