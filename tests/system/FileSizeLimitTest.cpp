// Under a file-size limit (ulimit -f) the system sends SIGXFSZ to a process writing past it.
// The program ignores that signal, so such a write becomes an ordinary error (EFBIG) that is
// reported, with the old file whole and no temporary left. Each test runs the writes in a child
// process, where the limit is set: a child killed by the signal shows the fault.
#include "core/FileError.h"
#include "system/CopyEngine.h"
#include "system/FileErrorText.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/FileSizeSignal.h"
#include "system/JoinOutput.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel {
namespace {

constexpr rlim_t kLimit = 4096;
const std::string kBeyondTheLimit(16384, 'x');

// Runs work in a child process under the file-size limit; the child's exit code is work's
// result. Returns the raw wait status.
int runUnderFileSizeLimit(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ignoreFileSizeSignal();
        const rlimit limit{kLimit, kLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(90);
        int code = 91;
        try {
            code = work();
        } catch (...) {
            code = 92;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

void expectCleanExit(int status, int expectedCode)
{
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), expectedCode);
}

TEST(FileSizeLimit, replacingAFileBeyondTheLimit_failsWithEfbigAndKeepsTheOldFile)
{
    test::TempTree tree;
    const std::string path = tree.write("vorpel.INI", "[Main]\r\nLeft=5\r\n").string();
    const int status = runUnderFileSizeLimit([&] {
        PosixSystemCalls sys;
        try {
            writeFileAtomically(sys, path, kBeyondTheLimit, "C:\\VORPEL.INI");
        } catch (const FileError& error) {
            // A failed write, with the system's cause: never "too large to read".
            return error.cause() == EFBIG && error.kind() == FileError::Kind::CannotWrite
                    && !error.isTooLarge()
                    && fileErrorMessage(error) == "C:\\VORPEL.INI に書き込めません"
                ? 0
                : 1;
        }
        return 2; // written although it is larger than the limit
    });
    expectCleanExit(status, 0);
    EXPECT_EQ(tree.read("vorpel.INI"), "[Main]\r\nLeft=5\r\n");
    EXPECT_EQ(test::namesIn(tree.root()), std::vector<std::string>{"vorpel.INI"});
}

TEST(FileSizeLimit, joiningBeyondTheLimit_endsWithEfbig)
{
    // The join writes in place: what fitted stays, and the failure is reported.
    test::TempTree tree;
    const std::string path = tree.write("OUT.NC", "").string();
    const int status = runUnderFileSizeLimit([&] {
        PosixSystemCalls sys;
        try {
            JoinOutput output(sys, path, "C:\\OUT.NC");
            output.append(kBeyondTheLimit);
            output.close();
        } catch (const FileError& error) {
            // A failed write, with the system's cause: never "too large to read".
            return error.cause() == EFBIG && error.kind() == FileError::Kind::CannotWrite
                    && !error.isTooLarge()
                ? 0
                : 1;
        }
        return 2;
    });
    expectCleanExit(status, 0);
    EXPECT_EQ(tree.read("OUT.NC"), std::string(kLimit, 'x'));
}

class ErrorsOnlyCopyUi : public CopyUi {
public:
    bool confirmCreateFolder(const std::string&) override { return false; }
    ReplaceAnswer confirmReplace(const std::string&) override { return ReplaceAnswer::Yes; }
    void reportError(const std::string&, const std::string& why) override { errors.push_back(why); }
    bool progress(std::size_t, std::size_t, std::uint64_t, std::uint64_t,
                  const std::string&) override
    {
        return true;
    }
    std::vector<std::string> errors;
};

TEST(FileSizeLimit, copyingAFileBeyondTheLimit_reportsThatFileAndKeepsTheOlderTarget)
{
    test::TempTree tree;
    tree.write("SRC/BIG.NC", kBeyondTheLimit);
    tree.write("SRC/SMALL.NC", "small");
    tree.write("OUT/BIG.NC", "older");
    const int status = runUnderFileSizeLimit([&] {
        PosixSystemCalls sys;
        DriveMap drives;
        drives.set('C', tree.root().string());
        const FileNamespace files(drives, sys);
        ErrorsOnlyCopyUi ui;
        const CopyReport report =
            copyFiles(files, {"C:\\SRC\\BIG.NC", "C:\\SRC\\SMALL.NC"}, "C:\\OUT", ui);
        if (report.failed != 1 || report.copied != 1 || ui.errors.size() != 1)
            return 1;
        return ui.errors[0].find("(" + systemReasonText(EFBIG) + ")") != std::string::npos ? 0 : 2;
    });
    expectCleanExit(status, 0);
    EXPECT_EQ(tree.read("OUT/BIG.NC"), "older");
    EXPECT_EQ(tree.read("OUT/SMALL.NC"), "small");
    EXPECT_EQ(test::namesIn(tree.root() / "OUT"), (std::vector<std::string>{"BIG.NC", "SMALL.NC"}));
}

} // namespace
} // namespace vorpel
