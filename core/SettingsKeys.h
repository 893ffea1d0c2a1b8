#pragma once
// The settings file's keys, each written once: its section, its name, the default the program
// starts from when the file, the section or the key is missing, the field of Settings it is
// read into and written from, and the field of AppState the running program keeps it in.
// Reading, writing and the main window's hand-over between Settings and AppState all walk this
// one table; its order is the order the keys are written in, which the stored files follow.
#include "core/AppState.h"
#include "core/Settings.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace vorpel {

// One slot of a struct's five recent files.
template <class Struct>
struct RecentFileSlot {
    std::array<std::string, 5> Struct::*files;
    std::size_t index;
};

// The field of a struct that holds a key's value: an integer, a text or a recent file's slot;
// none where the struct does not keep the key.
template <class Struct>
using SettingsField =
    std::variant<std::monostate, int Struct::*, std::string Struct::*, RecentFileSlot<Struct>>;

struct SettingsKey {
    std::string_view section;
    std::string_view name;
    // The default; its kind is the key's: an integer (decimal in the file) or a text (its code
    // page 932 bytes as they stand).
    std::variant<int, std::string_view> fallback;
    SettingsField<Settings> field;
    // None for the window's place and size, which the main window keeps itself.
    SettingsField<AppState> kept;
};

namespace settings_keys {

inline constexpr std::string_view kMain = "Main";
inline constexpr std::string_view kRecent = "Recent File List";
inline constexpr std::string_view kSetting = "Setting";
// "ﾕｰｻﾞ1" and "ﾕｰｻﾞ2" in code page 932.
inline constexpr std::string_view kUser1Name = "\xD5\xB0\xBB\xDE\x31";
inline constexpr std::string_view kUser2Name = "\xD5\xB0\xBB\xDE\x32";

template <class Struct>
constexpr RecentFileSlot<Struct> recent(std::array<std::string, 5> Struct::*files,
                                        std::size_t index)
{
    return {files, index};
}

} // namespace settings_keys

inline constexpr std::array<SettingsKey, 16> kSettingsKeys = [] {
    using namespace settings_keys;
    using S = Settings;
    using A = AppState;
    return std::array<SettingsKey, 16>{{
        {kMain, "Top", 10, &S::Top, {}},
        {kMain, "Left", 10, &S::Left, {}},
        {kMain, "Width", 640, &S::Width, {}},
        {kMain, "Height", 540, &S::Height, {}},
        {kMain, "DirPath", "C:\\", &S::DirPath, &A::DirPath},
        {kMain, "CopyPath", "C:\\", &S::CopyPath, &A::CopyPath},
        {kRecent, "File1", "", recent(&S::Files, 0), recent(&A::RecentFiles, 0)},
        {kRecent, "File2", "", recent(&S::Files, 1), recent(&A::RecentFiles, 1)},
        {kRecent, "File3", "", recent(&S::Files, 2), recent(&A::RecentFiles, 2)},
        {kRecent, "File4", "", recent(&S::Files, 3), recent(&A::RecentFiles, 3)},
        {kRecent, "File5", "", recent(&S::Files, 4), recent(&A::RecentFiles, 4)},
        {kSetting, "Mask_No", 1, &S::Mask_No, &A::Mask_No},
        {kSetting, "User1_Name", kUser1Name, &S::User1_Name, &A::User1_Name},
        {kSetting, "User1_Mask", "*.*", &S::User1_Mask, &A::User1_Mask},
        {kSetting, "User2_Name", kUser2Name, &S::User2_Name, &A::User2_Name},
        {kSetting, "User2_Mask", "*.*", &S::User2_Mask, &A::User2_Mask},
    }};
}();

// Copies the keys the running program keeps from settings into state (all but the place and
// size of the main window).
void keepSettings(const Settings& settings, AppState& state);

// The settings with the keys the running program keeps taken from state; the place and size of
// the main window are left for it to fill.
Settings keptSettings(const AppState& state);

} // namespace vorpel
