#include "system/ProgramLocation.h"
#include "system/SettingsPlace.h"
#include "tests/support/SettingsPlaceCases.h"

#include <filesystem>
#include <vector>
#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

// The windows' face: start-up places the settings file and NAME.lst by this location.
TEST(SettingsPlace, windowsSettingsAndNameList_followTheTable)
{
    for (const SettingsPlaceCase& c : settingsPlaceCases()) {
        SCOPED_TRACE(c.name);
        FaultySystemCalls system;
        const SettingsPlaceScene scene(c, system);
        const ProgramLocation placed = ProgramLocation{scene.host("prog/vorpel")}.withSettingsPlace(
            system, scene.env());
        EXPECT_EQ(placed.settingsPath(), scene.host(c.expected));
        EXPECT_EQ(placed.nameListPath(),
                  (std::filesystem::path(scene.host(c.expected)).parent_path() / "NAME.lst")
                      .string());
        // Choosing makes nothing: the reader (vorpel-batch) leaves no folder behind.
        EXPECT_FALSE(std::filesystem::exists(scene.host("cfg")));
        EXPECT_FALSE(std::filesystem::exists(scene.host("home/.config")));
    }
}

TEST(SettingsPlace, settingsFileTakesTheExecutablesName)
{
    FaultySystemCalls system;
    TempTree tree;
    const std::string folder = tree.mkdir("opt").string();
    system.unwritable.insert(folder);
    const std::string config = (tree.root() / "cfg").string();
    const ProgramLocation placed =
        ProgramLocation{folder + "/Vorpel2.exe"}.withSettingsPlace(system, {config.c_str(), "/"});
    EXPECT_EQ(placed.settingsPath(), config + "/vorpel/Vorpel2.INI");
    EXPECT_EQ(placed.executablePath, folder + "/Vorpel2.exe");
    EXPECT_EQ(placed.folder(), folder);
}

// A program installed for the whole system keeps every user's settings in the user's folder,
// root's too: the test runs with a folder its process may write, as root may write /usr. A
// program in a folder of the user's own keeps them beside it.
TEST(SettingsPlace, systemWideProgram_keepsSettingsInTheUsersFolderEvenWhenItsFolderIsWritable)
{
    TempTree tree;
    const std::string config = (tree.root() / "cfg").string();
    const std::string marked = tree.mkdir("opt/vorpel").string();
    tree.write("opt/vorpel/system-wide", "");
    const std::string own = tree.mkdir("home/.local/lib/vorpel").string();
    struct Case {
        std::string folder;
        bool systemWide;
    };
    const std::vector<Case> cases = {
        {"/usr/lib/vorpel", true},
        {"/usr/local/lib/vorpel", true},
        {"/usr", true},
        {marked, true},
        {own, false},
        {"/usrlocal/lib/vorpel", false}, // a name that only begins like /usr
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        FaultySystemCalls system;
        EXPECT_EQ(isSystemWideFolder(system, c.folder), c.systemWide);
        if (c.folder.rfind(tree.root().string(), 0) != 0)
            continue; // only the tree's folders can be written
        ASSERT_EQ(system.checkWriteAccess(c.folder), 0);
        const ProgramLocation placed =
            ProgramLocation{c.folder + "/vorpel"}.withSettingsPlace(system, {config.c_str(), "/"});
        EXPECT_EQ(placed.settingsPath(),
                  c.systemWide ? config + "/vorpel/vorpel.INI" : c.folder + "/vorpel.INI");
        EXPECT_EQ(placed.nameListPath(),
                  c.systemWide ? config + "/vorpel/NAME.lst" : c.folder + "/NAME.lst");
    }
}

TEST(SettingsPlace, programUnderUsr_keepsSettingsInTheUsersFolderWhereverTheyAre)
{
    FaultySystemCalls system; // whatever access(2) says of /usr/lib/vorpel
    const ProgramLocation placed = ProgramLocation{"/usr/lib/vorpel/vorpel"}.withSettingsPlace(
        system, {"/home/ann/.config", "/home/ann"});
    EXPECT_EQ(placed.settingsPath(), "/home/ann/.config/vorpel/vorpel.INI");
    const ProgramLocation withoutXdg =
        ProgramLocation{"/usr/local/lib/vorpel/vorpel"}.withSettingsPlace(system,
                                                                          {nullptr, "/root"});
    EXPECT_EQ(withoutXdg.settingsPath(), "/root/.config/vorpel/vorpel.INI");
}

} // namespace
} // namespace vorpel::test
