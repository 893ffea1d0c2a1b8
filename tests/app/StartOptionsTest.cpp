// vorpel --help and --version: answered on standard output before any window, exit code 0.
#include "app/StartOptions.h"
#include "platform/InstanceGuard.h"
#include "tests/support/TempTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorpel::test {
namespace {

// Checks how arguments become a start request, and then that the built program answers help and
// version by itself. The decision is tested in this process, as a table of argument lists given to
// startRequest. The process test goes through runWithoutDisplay, which hands back the exit code
// and both output streams. Its child gets the same runtime folder in which the test holds the
// instance lock, so it meets a running copy. The last test builds the help text directly, from a
// settings path of its own.
TEST(StartOptions, helpAndVersionCountOnlyAsOptionsBeforeTheEndOfOptions)
{
    struct Case {
        std::vector<std::string> args;
        StartRequest expected;
    };
    // An option counts after a file name too, and help wins even when version comes first. Only
    // the exact word matches: "--helpful" and a path ending in "--HELP" are taken as files.
    const std::vector<Case> cases = {
        {{}, StartRequest::Windows},
        {{"/srv/nc/job.lst"}, StartRequest::Windows},
        {{"--help"}, StartRequest::Help},
        {{"-h"}, StartRequest::Help},
        {{"--version"}, StartRequest::Version},
        {{"/srv/nc/job.lst", "--help"}, StartRequest::Help},
        {{"--version", "--help"}, StartRequest::Help},
        // A link file really named "--help": by a path, or after "--".
        {{"./--help"}, StartRequest::Windows},
        {{"--", "--help"}, StartRequest::Windows},
        {{"--", "--version"}, StartRequest::Windows},
        {{"--helpful"}, StartRequest::Windows},
        {{"C:\\NC\\--HELP"}, StartRequest::Windows},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        EXPECT_EQ(startRequest(c.args), c.expected) << shown;
    }
}

struct ProgramRun {
    // Stays -1 when the program hangs or crashes, so such a run cannot pass for the expected 0.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The real program without any display: creating the application would fail there.
ProgramRun runWithoutDisplay(const QStringList& arguments, const std::string& runtimeFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Naming the platform overrides any QT_QPA_PLATFORM of the test run, such as offscreen, which
    // would work without a display and hide a window being made.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeFolder));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORPEL_EXECUTABLE), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        // The killed child is waited for, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// With no display, and with a window of the program already running (which would end a second
// start at once), both questions are answered and the program ends with 0.
TEST(StartOptions, helpAndVersion_printAndExitZeroWithoutADisplayOrWhileAWindowRuns)
{
    TempTree tree;
    const std::string runtime = tree.mkdir("run").string();
    // The lock is held until the test ends, so every child below starts while it is taken.
    const auto running = InstanceGuard::acquire("vorpel", runtime);
    ASSERT_TRUE(running);

    for (const char* option : {"--help", "-h"}) {
        const ProgramRun help = runWithoutDisplay({QString::fromLatin1(option)}, runtime);
        EXPECT_EQ(help.exitCode, 0) << option << help.err;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check.
        EXPECT_EQ(help.out.rfind("使い方: vorpel [LINKFILE]\n", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("LINKFILE: "), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("./--help"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("設定ファイル: /"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }

    const ProgramRun version = runWithoutDisplay({QStringLiteral("--version")}, runtime);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "vorpel 1.03\n");
}

TEST(StartOptions, helpNamesTheSettingsFileAndTheBatchProgram)
{
    const std::string text = vorpelUsageText("/home/ann/.config/vorpel/vorpel.INI");
    EXPECT_NE(text.find("設定ファイル: /home/ann/.config/vorpel/vorpel.INI\n"), std::string::npos);
    EXPECT_NE(text.find("vorpel-batch --help"), std::string::npos);
}

} // namespace
} // namespace vorpel::test
