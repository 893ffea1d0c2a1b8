#include "tests/batch/BatchFixture.h"
#include "tests/support/SettingsPlaceCases.h"

#include <gmock/gmock.h>
#include <sstream>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

// The batch's face of the table the windows' start-up follows: --help names the settings file
// whose drive map a run reads.
TEST(BatchSettingsPlace, helpNamesTheSettingsFileOfTheTable)
{
    for (const SettingsPlaceCase& c : settingsPlaceCases()) {
        SCOPED_TRACE(c.name);
        FaultySystemCalls system;
        const SettingsPlaceScene scene(c, system);
        std::ostringstream out;
        std::ostringstream err;
        const BatchEnvironment env{system, scene.host("prog/vorpel-batch"), scene.host("home"),
                                   out,    err,   false, [] { return 0; }, scene.env()};
        EXPECT_EQ(runBatch({"--help"}, env), 0);
        EXPECT_THAT(out.str(), HasSubstr("(既定: " + scene.host(c.expected) + ")\n"));
    }
}

// A system-wide install: the windows wrote the drive map to the user's folder, and the batch
// beside them finds it there.
TEST_F(BatchTest, protectedProgramFolder_readsTheDriveMapFromTheUsersFolder)
{
    write("cfg/vorpel/vorpel.INI", "[Drives]\r\nC=" + host("d") + "\r\n");
    write("d/nc/a.nc", "a\r\n");
    writeList("c/job.lst", {"FILE=C:\\NC\\A.NC"});
    const std::string xdgConfigHome = host("cfg");
    const std::string home = host("home");
    config = {xdgConfigHome.c_str(), home.c_str()};
    EXPECT_EQ(run({"check", host("c/job.lst")}).exitCode, 1) << "the map beside the program";

    sys.unwritable.insert(host("prog"));
    const BatchResult result = run({"check", host("c/job.lst")});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

// vorpel-batch installed for the whole system beside the windows (marked so by the install)
// reads the drive map the windows wrote to the user's folder, even when it may write its own.
TEST_F(BatchTest, systemWideProgramFolder_readsTheDriveMapFromTheUsersFolder)
{
    write("cfg/vorpel/vorpel.INI", "[Drives]\r\nC=" + host("d") + "\r\n");
    write("d/nc/a.nc", "a\r\n");
    writeList("c/job.lst", {"FILE=C:\\NC\\A.NC"});
    const std::string xdgConfigHome = host("cfg");
    const std::string home = host("home");
    config = {xdgConfigHome.c_str(), home.c_str()};
    EXPECT_EQ(run({"check", host("c/job.lst")}).exitCode, 1) << "the map beside the program";

    write("prog/system-wide", "");
    const BatchResult result = run({"check", host("c/job.lst")});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(run({"--help"}).out, HasSubstr("(既定: " + host("cfg/vorpel/vorpel.INI") + ")"));
}

} // namespace
} // namespace vorpel::test
