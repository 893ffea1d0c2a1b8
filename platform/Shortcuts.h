#pragma once
// Shortcuts to the program in the user's shell: on this system a shortcut is a freedesktop
// desktop entry. Kind 1 lies in the user's desktop folder; kind 2 in the user's applications
// folder under the installed entry's desktop-file ID (kDesktopFileId), where file managers list
// the program under "Open With" for a link file, which then arrives as the program's first
// argument.
#include "system/SystemCalls.h"

#include <string>

namespace vorpel {

enum class ShortcutKind { Desktop = 1, OpenWith = 2 };

struct ShortcutFolders {
    std::string desktop;      // UTF-8 host path
    std::string applications; // UTF-8 host path
    std::string icons{};      // UTF-8 host path: where the entries' icon file is kept

    // XDG_DESKTOP_DIR of the user's xdg-user-dirs file, else ~/Desktop; $XDG_DATA_HOME/applications,
    // else ~/.local/share/applications; $XDG_DATA_HOME/icons/hicolor/48x48/apps likewise.
    static ShortcutFolders forCurrentUser();
};

// File name of the entry for a shortcut name: "Vorpel.lnk" becomes "Vorpel.desktop" (".lnk" in
// any letter case is replaced, another name gets ".desktop" appended).
std::string shortcutFileName(const std::string& linkName);

// Writes the desktop entry for targetPathHost (Exec, with the chosen file as its argument),
// iconPath (Icon) and workDirHost (Path) into the folder of kind, named by shortcutFileName on
// the desktop and kDesktopFileId among the applications, through system. The entry is written to a temporary file beside it and renamed into place, so
// an older entry is replaced whole or not at all (an entry that is a symbolic link keeps the link
// and the file it names is replaced, as every file the program replaces); in the desktop folder
// it is executable (0755), as launchers require before they trust it. A missing applications folder is created; a missing desktop
// folder is a failure. Any failure returns false, leaving the old file or none, and no
// temporary file. Never throws.
bool writeShortcut(SystemCalls& system, const ShortcutFolders& folders, ShortcutKind kind,
                   const std::string& linkName, const std::string& workDirHost,
                   const std::string& targetPathHost, const std::string& iconPath);

} // namespace vorpel
