/*
 * Finds the running executable and derives from its path the folder and names of the files kept
 * with it. The settings paths use settingsFolder when it is set and the executable's folder
 * otherwise, so withSettingsPlace has to run before them for its choice to count.
 */
#include "system/ProgramLocation.h"

#include "system/SettingsPlace.h"

#include <filesystem>
#include <system_error>

namespace vorpel {

ProgramLocation ProgramLocation::current()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed read leaves the path empty; folder() then answers "." and settingsFileName()
    // ".INI".
    return ProgramLocation{error ? std::string() : path.string()};
}

namespace {

std::string inFolder(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash, so adding one would give "//NAME.lst".
    return (folder == "/" ? folder : folder + "/") + name;
}

} // namespace

ProgramLocation ProgramLocation::withSettingsPlace(SystemCalls& system,
                                                   const ConfigEnvironment& env) const
{
    ProgramLocation placed = *this;
    placed.settingsFolder = settingsFolderFor(system, folder(), settingsFileName(), env);
    return placed;
}

std::string ProgramLocation::settingsFileName() const
{
    const std::string name = fileName();
    // Only the last dot counts: "a.b.c" becomes "a.b.INI".
    const std::size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".INI";
}

std::string ProgramLocation::settingsPath() const
{
    return inFolder(settingsFolder.empty() ? folder() : settingsFolder, settingsFileName());
}

std::string ProgramLocation::folder() const
{
    const std::size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/prog" the slash is at 0 and substr would give an empty folder.
    return slash == 0 ? "/" : executablePath.substr(0, slash);
}

std::string ProgramLocation::nameListPath() const
{
    return inFolder(settingsFolder.empty() ? folder() : settingsFolder, "NAME.lst");
}

std::string ProgramLocation::fileName() const
{
    const std::size_t slash = executablePath.rfind('/');
    return slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
}

} // namespace vorpel
