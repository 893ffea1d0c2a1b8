#pragma once
// The state the main window owns and the other windows read and write directly.
// Texts are code page 932 bytes, exactly as read or typed.
#include <array>
#include <string>

namespace vorpel {

struct ScreenPoint {
    int left = 0;
    int top = 0;
};

struct AppState {
    std::string DirPath;                    // folder of the link file last loaded or dropped
    std::array<std::string, 5> RecentFiles; // slot 1 (most recent) .. slot 5
    std::string VersionText;                // the project version ("1.03"), set at start
    std::string LinkFile;                   // link file the list editor saves to
    std::string FoundFiles;                 // last scan: each found path followed by ";"
    std::string FoundFilesListed;           // the same, as the list spells them (history)
    ScreenPoint WindowRect;                 // main window position as last remembered
    std::string CopyPath;                   // last copy destination
    int Mask_No = 0;                        // 1-based entry of FilterText
    std::string User1_Name;
    std::string User1_Mask;
    std::string User2_Name;
    std::string User2_Mask;
    std::string FilterText; // "description|pattern|" x 6
};

} // namespace vorpel
