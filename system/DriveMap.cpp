#include "system/DriveMap.h"

#include "core/IniDocument.h"
#include "system/Cp932Codec.h"

namespace vorpel {
namespace {

// Index 0..25 of a drive letter in either case, -1 for anything else.
int driveIndex(char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return -1;
}

} // namespace

DriveMap DriveMap::defaults(const std::string& homeFolder)
{
    DriveMap map;
    map.set('C', homeFolder);
    map.set('Z', "/");
    return map;
}

DriveMap DriveMap::fromSettings(const IniDocument& ini, const std::string& homeFolder)
{
    // The section only says where this machine differs from the defaults: a user who adds D:
    // keeps C: and Z:, and one who writes "C=" with nothing takes C: away.
    DriveMap map = defaults(homeFolder);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::optional<std::string> value = ini.value("Drives", std::string_view(&letter, 1));
        if (!value)
            continue;
        // The settings file is code page 932 like every other value in it; a value that does
        // not convert is taken as the host's own bytes.
        std::optional<std::string> hostFolder = cp932ToUtf8(*value);
        map.set(letter, hostFolder ? std::move(*hostFolder) : *value);
    }
    return map;
}

std::optional<std::string> DriveMap::folder(char driveLetter) const
{
    const int index = driveIndex(driveLetter);
    if (index < 0 || folders_[static_cast<std::size_t>(index)].empty())
        return std::nullopt;
    return folders_[static_cast<std::size_t>(index)];
}

void DriveMap::set(char driveLetter, std::string hostFolder)
{
    const int index = driveIndex(driveLetter);
    if (index < 0)
        return;
    // "/home/ann/" and "/home/ann" are the same folder; keeping one spelling lets the longest
    // prefix of an incoming host path be found by plain comparison.
    while (hostFolder.size() > 1 && hostFolder.back() == '/')
        hostFolder.pop_back();
    folders_[static_cast<std::size_t>(index)] = std::move(hostFolder);
}

std::vector<std::pair<char, std::string>> DriveMap::mapped() const
{
    std::vector<std::pair<char, std::string>> result;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (!folders_[i].empty())
            result.emplace_back(static_cast<char>('A' + i), folders_[i]);
    }
    return result;
}

} // namespace vorpel
