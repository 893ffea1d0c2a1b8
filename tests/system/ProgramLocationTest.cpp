/*
 * Checks the paths derived from the executable's path: the settings file, NAME.lst and the bare
 * file name.
 */
#include "system/ProgramLocation.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

TEST(ProgramLocationTest, filesBesideTheExecutable)
{
    // Only the last extension of the file name gives way to .INI, so vorpel.tar.gz yields
    // vorpel.tar.INI; a dot in a folder name, as in /opt/v.1, is left alone. NAME.lst does not
    // depend on the program's name.
    const struct {
        const char* executable;
        const char* settings;
        const char* nameList;
        const char* fileName;
    } cases[] = {
        {"/opt/vorpel/vorpel", "/opt/vorpel/vorpel.INI", "/opt/vorpel/NAME.lst", "vorpel"},
        {"/opt/vorpel/Vorpel.exe", "/opt/vorpel/Vorpel.INI", "/opt/vorpel/NAME.lst", "Vorpel.exe"},
        {"/opt/v.1/vorpel", "/opt/v.1/vorpel.INI", "/opt/v.1/NAME.lst", "vorpel"},
        {"/opt/v/vorpel.tar.gz", "/opt/v/vorpel.tar.INI", "/opt/v/NAME.lst", "vorpel.tar.gz"},
        {"/vorpel", "/vorpel.INI", "/NAME.lst", "vorpel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        const ProgramLocation location{c.executable};
        EXPECT_EQ(location.settingsPath(), c.settings);
        EXPECT_EQ(location.nameListPath(), c.nameList);
        EXPECT_EQ(location.fileName(), c.fileName);
    }
}

TEST(ProgramLocationTest, current_isThisTestExecutable)
{
    const ProgramLocation location = ProgramLocation::current();
    EXPECT_EQ(location.executablePath.front(), '/');
    EXPECT_EQ(location.fileName(), "system_tests");
    // The test executable has no extension, so .INI is simply added.
    EXPECT_EQ(location.settingsPath(), location.executablePath + ".INI");
}

} // namespace
} // namespace vorpel
