#include "system/SettingsPlace.h"

#include "system/FileWriter.h"
#include "system/HomeFolder.h"
#include "system/SystemCalls.h"

#include <cstdlib>

namespace vorpel {

ConfigEnvironment ConfigEnvironment::current()
{
    return {std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")};
}

std::string userSettingsFolder(const ConfigEnvironment& env)
{
    if (env.xdgConfigHome != nullptr && env.xdgConfigHome[0] == '/')
        return cleanHostPath(std::string(env.xdgConfigHome) + "/vorpel");
    return cleanHostPath(homeFolderFrom(env.home) + "/.config/vorpel");
}

std::string settingsFolderFor(SystemCalls& system, const std::string& executableFolder,
                              const std::string& settingsFileName, const ConfigEnvironment& env)
{
    if (system.checkWriteAccess(executableFolder) == 0)
        return executableFolder;
    const std::string beside =
        (executableFolder == "/" ? executableFolder : executableFolder + "/") + settingsFileName;
    EntryStatus status;
    if (system.statPath(beside, status) == 0 && checkReplaceable(system, beside) == 0)
        return executableFolder;
    return userSettingsFolder(env);
}

} // namespace vorpel
