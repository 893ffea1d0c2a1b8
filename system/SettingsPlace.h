#pragma once
// Where the settings file and NAME.lst are kept, for the windows and vorpel-batch alike: beside
// the executable, as a portable or per-user install has them (a build, "make install" into
// ~/.local, a folder copied by hand), unless the program is installed for the whole system or
// may not write its folder; then in the user's configuration folder, as Windows moves a
// program's writes out of a protected program folder.
#include <string>

namespace vorpel {

class SystemCalls;

// The two environment variables the choice depends on, as getenv gives them (nullptr: not set).
struct ConfigEnvironment {
    const char* xdgConfigHome = nullptr;
    const char* home = nullptr;

    static ConfigEnvironment current();
};

// The user's folder for Vorpel's settings: $XDG_CONFIG_HOME/vorpel when that variable holds an
// absolute path (the base-directory rules ignore any other value), else $HOME/.config/vorpel.
std::string userSettingsFolder(const ConfigEnvironment& env);

// The file that marks a program folder outside /usr as installed for the whole system (an
// install into /opt, say): its presence beside the executable is all that counts.
inline constexpr char kSystemWideMarker[] = "system-wide";

// Whether the program in executableFolder is installed for the whole system: the folder lies
// in /usr or below it (/usr/local included: what the administrator installs there is shared by
// every user, not one user's own), or kSystemWideMarker lies in it. Such a folder keeps no
// user's settings, root's included, whoever may write it.
bool isSystemWideFolder(SystemCalls& system, const std::string& executableFolder);

// The folder that holds the settings file settingsFileName and NAME.lst of a program whose
// executable lies in executableFolder: that folder when this process may write it (access(2),
// through system), or when a settings file is already there and can be replaced (a link to a
// writable file, say); otherwise userSettingsFolder. Asks nothing else and creates nothing, so
// that a reader (vorpel-batch) and the writer (the windows) come to the same answer.
std::string settingsFolderFor(SystemCalls& system, const std::string& executableFolder,
                              const std::string& settingsFileName, const ConfigEnvironment& env);

} // namespace vorpel
