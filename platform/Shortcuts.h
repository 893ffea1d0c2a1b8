#pragma once
// Shortcuts to the program in the user's shell: on this system a shortcut is a freedesktop
// desktop entry. Kind 1 lies in the user's desktop folder; kind 2 in the user's applications
// folder under the installed entry's desktop-file ID (kDesktopFileId), where file managers list
// the program under "Open With" for a link file, which then arrives as the program's first
// argument.
#include "system/SystemCalls.h"

#include <string>
#include <vector>

namespace vorpel {

enum class ShortcutKind { Desktop = 1, OpenWith = 2 };

struct ShortcutFolders {
    std::string desktop;      // UTF-8 host path
    std::string applications; // UTF-8 host path
    std::string icons{};      // UTF-8 host path: where the entries' icon file is kept
    // UTF-8 host paths: the system's applications folders, where an install puts the program's
    // entry; none: the program counts as not installed.
    std::vector<std::string> systemApplications{};
    // UTF-8 host path: the user's configuration folder, which holds the user's choice of
    // program for each file type (mimeapps.list).
    std::string config{};

    // XDG_DESKTOP_DIR of the user's xdg-user-dirs file, else ~/Desktop; $XDG_DATA_HOME/applications,
    // else ~/.local/share/applications; $XDG_DATA_HOME/icons/hicolor/48x48/apps likewise; the
    // applications folder of each folder of $XDG_DATA_DIRS; $XDG_CONFIG_HOME, else ~/.config.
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

// The installed entry of the program (kDesktopFileId in one of folders.systemApplications),
// as a package or a system-wide install puts it; empty when there is none, as for a build run
// from its own folder.
std::string installedEntryFile(const ShortcutFolders& folders);

// Makes the installed entry the user's program for link lists (kLinkListMimeType), where the
// file manager opens them on a double click and offers them to the program first: the line
// "text/x-vorpel-link-list=vorpel.desktop" under "[Default Applications]" of the mimeapps.list
// in folders.config, written by the desktop's own tool (xdg-mime), which keeps every other
// line and replaces the file whole. Nothing is written among the applications, so the
// installed entry stays the only one. False when the tool is missing or failed. Never throws.
bool makeInstalledEntryTheDefault(const ShortcutFolders& folders);

} // namespace vorpel
