#include "system/ProgramLocation.h"

#include <filesystem>
#include <system_error>

namespace vorpel {

ProgramLocation ProgramLocation::current()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return ProgramLocation{error ? std::string() : path.string()};
}

std::string ProgramLocation::settingsPath() const
{
    const std::size_t slash = executablePath.rfind('/');
    const std::size_t dot = executablePath.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? executablePath.substr(0, dot) : executablePath) + ".INI";
}

std::string ProgramLocation::folder() const
{
    const std::size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : executablePath.substr(0, slash);
}

std::string ProgramLocation::nameListPath() const
{
    const std::string where = folder();
    return where == "/" ? "/NAME.lst" : where + "/NAME.lst";
}

std::string ProgramLocation::fileName() const
{
    const std::size_t slash = executablePath.rfind('/');
    return slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
}

} // namespace vorpel
