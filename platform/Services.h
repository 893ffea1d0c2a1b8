#pragma once
// What the windows need of the system, handed to them by reference when they are created, so a
// test can build the whole program in one process with fakes in place of the real services.
#include "core/FileError.h"
#include "core/IniDocument.h"
#include "core/Pacing.h"
#include "platform/Shortcuts.h"
#include "system/ProgramLocation.h"
#include "system/TransferHistory.h"

#include <optional>

namespace vorpel {

class Dialogs;
class FileNamespace;
class ShellOpen;
class ScreenSaver;

struct Services {
    Dialogs& dialogs;
    FileNamespace& files;
    ShellOpen& shell;
    ScreenSaver& screenSaver;
    ProgramLocation location;
    Pacing pacing;
    // Where the File menu's shortcut commands write (the user's desktop and applications
    // folders); a test points them into its own tree instead of changing HOME for the process.
    // Empty folders: the commands write nothing.
    ShortcutFolders userFolders{};
    // The settings file as read once at start (readSettingsFile); empty: every default.
    IniDocument settings{};
    // Why the settings file was not read, when the user must be told (readSettingsFile); the
    // main window shows it as it reads its settings.
    std::optional<FileError> settingsRefusal{};
    // Where the windows' copies and joins are recorded; none: nothing is recorded.
    std::optional<HistoryPlace> history{};
};

} // namespace vorpel
