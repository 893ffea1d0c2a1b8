/*
 * Chooses between the executable's folder and the user's configuration folder for the settings.
 * settingsFolderFor rules out system-wide folders first, then tries write access, then an existing
 * settings file that can be replaced, and falls back to userSettingsFolder. It only asks questions
 * of the file system through SystemCalls.
 */
#include "system/SettingsPlace.h"

#include "system/FileWriter.h"
#include "system/HomeFolder.h"
#include "system/SystemCalls.h"

#include <cstdlib>
#include <string_view>

namespace vorpel {

ConfigEnvironment ConfigEnvironment::current()
{
    // These pointers lead into the process environment and are not copies, so a later setenv or
    // unsetenv may invalidate them.
    return {std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")};
}

std::string userSettingsFolder(const ConfigEnvironment& env)
{
    if (env.xdgConfigHome != nullptr && env.xdgConfigHome[0] == '/')
        return cleanHostPath(std::string(env.xdgConfigHome) + "/vorpel");
    return cleanHostPath(homeFolderFrom(env.home) + "/.config/vorpel");
}

bool isSystemWideFolder(SystemCalls& system, const std::string& executableFolder)
{
    constexpr std::string_view usr = "/usr";
    // The character after the prefix must end the name: "/usr/bin" matches, "/usrdata" does not.
    const bool underUsr = executableFolder.compare(0, usr.size(), usr) == 0
        && (executableFolder.size() == usr.size() || executableFolder[usr.size()] == '/');
    if (underUsr)
        return true;
    const std::string marker =
        (executableFolder == "/" ? executableFolder : executableFolder + "/") + kSystemWideMarker;
    EntryStatus status;
    // A stat that fails for whatever reason counts as no marker.
    return system.statPath(marker, status) == 0;
}

std::string settingsFolderFor(SystemCalls& system, const std::string& executableFolder,
                              const std::string& settingsFileName, const ConfigEnvironment& env)
{
    // Root may write /usr/lib/vorpel, but settings written there would be every user's, and a
    // package upgrade or removal would meet files it never installed.
    if (isSystemWideFolder(system, executableFolder))
        return userSettingsFolder(env);
    if (system.checkWriteAccess(executableFolder) == 0)
        return executableFolder;
    const std::string beside =
        (executableFolder == "/" ? executableFolder : executableFolder + "/") + settingsFileName;
    EntryStatus status;
    // The stat comes first so that a missing file doesn't count as a replaceable one.
    if (system.statPath(beside, status) == 0 && checkReplaceable(system, beside) == 0)
        return executableFolder;
    return userSettingsFolder(env);
}

} // namespace vorpel
