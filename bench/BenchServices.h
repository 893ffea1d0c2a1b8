#pragma once
// The program's own services over a file namespace, for the benchmarks that build its windows.
#include "forms/ProgramDialogs.h"
#include "platform/ScreenSaver.h"
#include "platform/Services.h"
#include "platform/ShellOpen.h"
#include "system/FileNamespace.h"

#include <filesystem>

namespace vorpel::bench {

struct BenchServices {
    // The executable "lives" in folder (its settings file and NAME.lst would be there).
    BenchServices(SystemCalls& system, FileNamespace& files, const std::filesystem::path& folder)
        : dialogs(system), location{(folder / "vorpel").string()}, services{
                                                                       dialogs,  files,
                                                                       shell,    screenSaver,
                                                                       location, Pacing::none()}
    {}

    ProgramDialogs dialogs;
    DesktopShellOpen shell;
    DBusScreenSaver screenSaver;
    ProgramLocation location;
    Services services;
};

} // namespace vorpel::bench
