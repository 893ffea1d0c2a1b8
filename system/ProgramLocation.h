#pragma once
// Where the running program lives, and the files kept beside it. Injectable so that tests
// run the whole program against a temporary folder.
#include <string>

namespace vorpel {

class SystemCalls;
struct ConfigEnvironment;

struct ProgramLocation {
    std::string executablePath; // host path (UTF-8) of the running executable
    // The folder of the settings file and NAME.lst; empty: the executable's folder.
    std::string settingsFolder{};

    // /proc/self/exe of this process, with the settings kept beside it.
    static ProgramLocation current();
    // The same location with settingsFolder chosen by settingsFolderFor (system/SettingsPlace.h).
    ProgramLocation withSettingsPlace(SystemCalls& system, const ConfigEnvironment& env) const;

    // The settings file's name: the executable's file name with its extension replaced by ".INI"
    // (appended when it has none).
    std::string settingsFileName() const;
    // settingsFileName in settingsFolder.
    std::string settingsPath() const;
    // "NAME.lst" in settingsFolder.
    std::string nameListPath() const;
    // The executable's folder.
    std::string folder() const;
    // The executable's file name with its extension: the single-instance guard's name.
    std::string fileName() const;
};

} // namespace vorpel
