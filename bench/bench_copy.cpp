// The copy engine against cp: 1,000 files of 1 MiB each (1 GiB in all) copied into an empty
// folder, each way timed several times from a clean page cache state; the best runs are
// compared. Target: at most 1.25 x cp.
#include "BenchTable.h"
#include "SilentCopyUi.h"
#include "system/CopyEngine.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr std::size_t kFileSize = std::size_t{1} << 20;
constexpr int kRounds = 3;

// Forks a child that becomes cp and waits for it, so the time measured around this call includes
// starting the process. True only when cp exits with 0; an end by signal counts as failure.
bool runCp(const std::vector<std::string>& sources, const std::string& destination)
{
    std::vector<char*> argv;
    std::string cp = "cp";
    std::string t = "-t";
    std::string dest = destination;
    argv.push_back(cp.data());
    argv.push_back(t.data());
    argv.push_back(dest.data());
    // execvp takes pointers to writable characters, so argv points into these copies. They must
    // stay alive and unchanged until the child has called execvp.
    std::vector<std::string> copies = sources;
    for (std::string& source : copies)
        argv.push_back(source.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // The child only gets past execvp if that fails. _exit then ends it without flushing stdio
    // buffers inherited from the parent, and 127 makes the result false.
    if (child == 0) {
        ::execvp("cp", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main()
{
    // mkdtemp overwrites the XXXXXX in place, so root may be taken from pattern only after the
    // call.
    std::string pattern = (fs::temp_directory_path() / "vorpel-bench-copy-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    fs::create_directory(root / "SRC");

    std::vector<std::string> hostSources;
    std::vector<std::string> programSources;
    const std::string block(kFileSize, 'x');
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%04d.NC", i);
        std::ofstream(root / "SRC" / name, std::ios::binary)
            .write(block.data(), static_cast<std::streamsize>(block.size()));
        hostSources.push_back((root / "SRC" / name).string());
        // The same file under its drive name: C is mapped to root below, so C:\SRC\F0007.NC stands
        // for SRC/F0007.NC under root.
        programSources.push_back(std::string("C:\\SRC\\") + name);
    }

    vorpel::PosixSystemCalls sys;
    vorpel::DriveMap drives;
    drives.set('C', root.string());
    vorpel::FileNamespace files(drives, sys);

    double bestCp = 1e9;
    double bestEngine = 1e9;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        // Each run starts with no dirty pages, so neither pays for the other's write-back.
        const fs::path cpOut = root / "CPOUT";
        // cp -t needs an existing folder, so it is made before the clock starts. The engine's OUT
        // is not made here: creating it is part of the engine's time.
        fs::create_directory(cpOut);
        ::sync();
        auto start = Clock::now();
        ok = runCp(hostSources, cpOut.string());
        bestCp = std::min(bestCp, seconds(Clock::now() - start));
        fs::remove_all(cpOut);

        vorpel::bench::SilentCopyUi ui;
        ::sync();
        start = Clock::now();
        const vorpel::CopyReport report = vorpel::copyFiles(files, programSources, "C:\\OUT", ui);
        bestEngine = std::min(bestEngine, seconds(Clock::now() - start));
        // Keeps an earlier cp failure from being hidden by a good engine run. An engine run counts
        // only if all 1,000 files were copied without an abort.
        ok = ok && report.copied == static_cast<std::size_t>(kFiles) && !report.aborted;
        fs::remove_all(root / "OUT");
    }
    // Comes before the check of ok so that the temporary tree goes after a failed copy too.
    fs::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "bench_copy: a copy failed\n");
        return 1;
    }
    // The product is taken before the shift: 1000 * 1048576 >> 20 gives 1000 MiB.
    std::printf("bench_copy: %d files, %zu MiB in all (best of %d)\n", kFiles,
                kFiles * kFileSize >> 20, kRounds);
    std::printf("  cp -t        %8.3f s\n", bestCp);
    std::printf("  copyFiles    %8.3f s\n", bestEngine);
    std::printf("  ratio        %8.2f x (target <= 1.25)\n", bestEngine / bestCp);
    vorpel::bench::printTableRow(
        "copy all files (anchor: cp -t)", vorpel::bench::figure(bestEngine * 1000, "ms"),
        vorpel::bench::figure(bestCp * 1000, "ms"), bestEngine / bestCp, "<= 1.25 x cp");
    return 0;
}
