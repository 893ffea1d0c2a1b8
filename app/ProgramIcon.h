#pragma once
// The program's icon: built into the executable, used by every window, the version box and
// the shortcuts the program writes.
#include "system/SystemCalls.h"

#include <string>

namespace vorpel {

// Makes the icon built into the program the icon of every window (the application's icon).
void installProgramIcon();

// An icon file a desktop entry can name by its absolute path, whether or not the program was
// installed: the built-in icon written once into iconFolder, the user's icon folder
// (ShortcutFolders::icons, $XDG_DATA_HOME/icons/hicolor/48x48/apps). When that cannot be
// written, the theme name "vorpel", which an installed program provides.
std::string shortcutIconPath(SystemCalls& system, const std::string& iconFolder);

} // namespace vorpel
