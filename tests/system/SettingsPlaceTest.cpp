#include "system/ProgramLocation.h"
#include "system/SettingsPlace.h"
#include "tests/support/SettingsPlaceCases.h"

#include <filesystem>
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

} // namespace
} // namespace vorpel::test
