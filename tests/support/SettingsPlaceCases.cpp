/*
 * Supplies the table of cases and turns one case into a scene on disk. The constructor builds prog
 * and home in a fresh tree, puts the wanted file beside the executable, then marks prog as
 * unwritable in the caller's FaultySystemCalls. env() afterwards hands out the matching
 * environment.
 */
#include "tests/support/SettingsPlaceCases.h"

#include <filesystem>

namespace vorpel::test {

std::vector<SettingsPlaceCase> settingsPlaceCases()
{
    return {
        {"portable install", true, BesideFile::None, "/cfg", "prog/vorpel.INI"},
        {"settings already beside", true, BesideFile::Writable, "/cfg", "prog/vorpel.INI"},
        // Kept beside: the close then says that it cannot write it, as it always has.
        {"read-only settings in a writable folder", true, BesideFile::ReadOnly, "/cfg",
         "prog/vorpel.INI"},
        {"system install", false, BesideFile::None, "/cfg", "cfg/vorpel/vorpel.INI"},
        {"system install, no XDG_CONFIG_HOME", false, BesideFile::None, nullptr,
         "home/.config/vorpel/vorpel.INI"},
        {"system install, relative XDG_CONFIG_HOME", false, BesideFile::None, "cfg",
         "home/.config/vorpel/vorpel.INI"},
        {"system install, empty XDG_CONFIG_HOME", false, BesideFile::None, "",
         "home/.config/vorpel/vorpel.INI"},
        // A file in a folder the user may not write cannot be replaced, whatever its own mode.
        {"writable settings in a protected folder", false, BesideFile::Writable, "/cfg",
         "cfg/vorpel/vorpel.INI"},
        {"read-only settings in a protected folder", false, BesideFile::ReadOnly, nullptr,
         "home/.config/vorpel/vorpel.INI"},
        {"settings linked to a writable file", false, BesideFile::LinkToWritable, "/cfg",
         "prog/vorpel.INI"},
    };
}

SettingsPlaceScene::SettingsPlaceScene(const SettingsPlaceCase& c, FaultySystemCalls& system)
{
    tree_.mkdir("prog");
    tree_.mkdir("home");
    home_ = host("home");
    const std::string settings = host("prog/vorpel.INI");
    switch (c.beside) {
    case BesideFile::None:
        break;
    case BesideFile::Writable:
        tree_.write("prog/vorpel.INI", "[Main]\r\n");
        break;
    // Owner read alone, set after the write because the write needs the file writable.
    case BesideFile::ReadOnly:
        tree_.write("prog/vorpel.INI", "[Main]\r\n");
        std::filesystem::permissions(settings, std::filesystem::perms::owner_read);
        break;
    // The target lies in shared/, which is never marked unwritable. The case still expects
    // prog/vorpel.INI, the path of the link and not of its target.
    case BesideFile::LinkToWritable:
        std::filesystem::create_symlink(tree_.write("shared/vorpel.INI", "[Main]\r\n"), settings);
        break;
    }
    // The folder keeps its real mode, so the files above can be made in it; only its path is
    // entered in the caller's object.
    if (!c.folderWritable)
        system.unwritable.insert(host("prog"));
    if (c.xdgConfigHome != nullptr) {
        xdgSet_ = true;
        const std::string given = c.xdgConfigHome;
        // With the tree at /tmp/t, "/cfg" becomes /tmp/t/cfg, while "cfg" has no leading slash and
        // is passed on relative.
        xdgConfigHome_ = given.rfind('/', 0) == 0 ? tree_.root().string() + given : given;
    }
}

ConfigEnvironment SettingsPlaceScene::env() const
{
    // A null pointer means the variable is unset, which xdgSet_ keeps apart from set but empty.
    return {xdgSet_ ? xdgConfigHome_.c_str() : nullptr, home_.c_str()};
}

} // namespace vorpel::test
