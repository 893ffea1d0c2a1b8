#pragma once
// Which host folder each drive letter stands for. Read once at start from the settings file
// (section "Drives", keys "A".."Z"); the program never writes it.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorpel {

class IniDocument;

class DriveMap {
public:
    // C: is the home folder, Z: is "/", every other drive names nothing.
    static DriveMap defaults(const std::string& homeFolder);
    // The defaults changed by the section "Drives": each key "A".."Z" sets or replaces its
    // letter, a key with an empty value removes it, and every letter not named keeps its default.
    static DriveMap fromSettings(const IniDocument& ini, const std::string& homeFolder);

    // Letter in either case; none for a drive without a folder or a character that is no letter.
    std::optional<std::string> folder(char driveLetter) const;
    // An empty folder unmaps the drive. Trailing "/" are dropped (except for "/" itself).
    void set(char driveLetter, std::string hostFolder);

    // The mapped drives as (upper-case letter, folder), in letter order.
    std::vector<std::pair<char, std::string>> mapped() const;

private:
    std::array<std::string, 26> folders_{};
};

} // namespace vorpel
