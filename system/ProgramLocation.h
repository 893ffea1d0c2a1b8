#pragma once
// Where the running program lives, and the files kept beside it. Injectable so that tests
// run the whole program against a temporary folder.
#include <string>

namespace vorpel {

struct ProgramLocation {
    std::string executablePath; // host path (UTF-8) of the running executable

    // /proc/self/exe of this process.
    static ProgramLocation current();

    // The executable's path with its extension replaced by ".INI" (appended when it has none).
    std::string settingsPath() const;
    // "NAME.lst" in the executable's folder.
    std::string nameListPath() const;
    // The executable's folder.
    std::string folder() const;
    // The executable's file name with its extension: the single-instance guard's name.
    std::string fileName() const;
};

} // namespace vorpel
