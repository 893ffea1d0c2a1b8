#include "tests/batch/BatchFixture.h"
#include "tests/support/SettingsPlaceCases.h"

#include <filesystem>
#include <functional>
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
        const BatchEnvironment env{system,
                                   scene.host("prog/vorpel-batch"),
                                   scene.host("home"),
                                   out,
                                   err,
                                   false,
                                   [] { return 0; },
                                   scene.env()};
        EXPECT_EQ(runBatch({"--help"}, env), 0);
        EXPECT_THAT(out.str(), HasSubstr("(既定: " + scene.host(c.expected) + ")\n"));
    }
}

// Installed for the whole system beside the windows, the batch reads the drive map the windows
// wrote to the user's folder: whether the system says so (a program folder the user may not
// write) or the install marked it (system-wide beside the program), even when it may write its
// own.
TEST_F(BatchTest, systemWideProgramFolder_readsTheDriveMapFromTheUsersFolder)
{
    const struct {
        const char* name;
        std::function<void()> makeSystemWide;
        std::function<void()> undo;
    } cases[] = {
        {"program folder the user may not write", [this] { sys.unwritable.insert(host("prog")); },
         [this] { sys.unwritable.erase(host("prog")); }},
        {"marked system-wide by the install", [this] { write("prog/system-wide", ""); },
         [this] { std::filesystem::remove(host("prog/system-wide")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("cfg/vorpel/vorpel.INI", "[Drives]\r\nC=" + host("d") + "\r\n");
        write("d/nc/a.nc", "a\r\n");
        writeList("c/job.lst", {"FILE=C:\\NC\\A.NC"});
        const std::string xdgConfigHome = host("cfg");
        const std::string home = host("home");
        config = {xdgConfigHome.c_str(), home.c_str()};
        EXPECT_EQ(run({"check", host("c/job.lst")}).exitCode, 1) << "the map beside the program";

        c.makeSystemWide();
        const BatchResult result = run({"check", host("c/job.lst")});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_THAT(run({"--help"}).out,
                    HasSubstr("(既定: " + host("cfg/vorpel/vorpel.INI") + ")"));
        c.undo();
    }
}

} // namespace
} // namespace vorpel::test
