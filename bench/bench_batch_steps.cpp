// The batch steps over 100,000 entries, each of which must grow no faster than its input:
// splitting FoundFiles at ";" (before the copy and when the join window opens), filling the
// join window's list, checking the output name against every input, and the scan's lookups.
// Anchors from the same run: a plain byte split of the same text (for the first three) and a
// bare stat() of the same files (for the lookups).
#include "BenchServices.h"
#include "BenchTable.h"
#include "app/ProgramWindows.h"
#include "core/JoinRules.h"
#include "core/Scan.h"
#include "forms/JoinWindow.h"
#include "platform/Fonts.h"
#include "system/DriveMap.h"
#include "system/FileIdentity.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 100'000;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100; // each file listed ten times
constexpr int kRounds = 5;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename F>
double bestMs(F&& work)
{
    double best = 1e12;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        work();
        best = std::min(best, msSince(start));
    }
    return best;
}

// The floor for splitting: a byte split of the same text into strings.
std::vector<std::string> byteSplit(const std::string& text)
{
    std::vector<std::string> pieces;
    const char* pos = text.data();
    const char* const end = pos + text.size();
    while (pos < end) {
        const char* semicolon =
            static_cast<const char*>(std::memchr(pos, ';', static_cast<std::size_t>(end - pos)));
        if (!semicolon)
            semicolon = end;
        pieces.emplace_back(pos, semicolon);
        pos = semicolon + 1;
    }
    return pieces;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    vorpel::installFontSubstitutions();

    const fs::path root =
        fs::temp_directory_path() / ("vorpel-bench-batch-" + std::to_string(getpid()));
    std::vector<std::string> lines;
    std::vector<std::string> hostPaths;
    for (int d = 0; d < kFolders; ++d) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "D%03d", d);
        fs::create_directories(root / folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            char name[16];
            std::snprintf(name, sizeof name, "F%05d.NC", d * kFilesPerFolder + f);
            std::ofstream(root / folder / name).put('x');
        }
    }
    for (int i = 0; i < kEntries; ++i) {
        const int file = i % (kFolders * kFilesPerFolder);
        char line[64];
        std::snprintf(line, sizeof line, "FILE=C:\\D%03d\\F%05d.NC", file / kFilesPerFolder, file);
        lines.push_back(line);
        char host[32];
        std::snprintf(host, sizeof host, "/D%03d/F%05d.NC", file / kFilesPerFolder, file);
        hostPaths.push_back(root.string() + host);
    }

    vorpel::PosixSystemCalls system;
    vorpel::DriveMap drives;
    drives.set('C', root.string());
    vorpel::FileNamespace files(drives, system);

    // The scan's lookups, in one cache scope as the scan window runs them.
    const vorpel::LinkLines shown(lines);
    std::string foundFiles;
    const double scanMs = bestMs([&] {
        vorpel::FileNamespace::CacheScope cache(files);
        vorpel::ScanServices services;
        services.fileExists = [&](const std::string& path) { return files.isFile(path); };
        foundFiles = vorpel::runScan(shown, services);
    });
    const double statMs = bestMs([&] {
        int found = 0;
        for (const std::string& path : hostPaths) {
            struct stat st {};
            found += ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
        }
        if (found != kEntries)
            std::fprintf(stderr, "bench_batch_steps: %d files found\n", found);
    });

    std::vector<std::string> joinList;
    const double splitMs = bestMs([&] { joinList = vorpel::splitFoundFiles(foundFiles); });
    const double floorMs = bestMs([&] { byteSplit(foundFiles); });
    if (joinList.size() != static_cast<std::size_t>(kEntries))
        std::fprintf(stderr, "bench_batch_steps: %zu paths split\n", joinList.size());

    // The output name against every input: by text, then by identity, as the join checks it.
    // An existing output that is none of them, so that every input is looked at.
    const std::string output = "C:\\D000\\JOINED.NC";
    std::ofstream(root / "D000" / "JOINED.NC").put('x');
    const double clashMs = bestMs([&] {
        vorpel::FileNamespace::CacheScope cache(files);
        const bool clash = vorpel::joinNameClashesByText(output, joinList)
            || vorpel::sameFileAsAny(files, (root / "D000" / "JOINED.NC").string(), joinList);
        if (clash)
            std::fprintf(stderr, "bench_batch_steps: a clash was found where there is none\n");
    });

    // The join window opening on FoundFiles: the split and its list of 100,000 paths.
    vorpel::bench::BenchServices bench(system, files, root);
    vorpel::Services& services = bench.services;
    vorpel::ProgramWindows program(services, {});
    program.Form1.state().FoundFiles = foundFiles;
    const double joinWindowMs = bestMs([&] { program.PlusForm->FormShow(); });
    fs::remove_all(root);

    std::printf("bench_batch_steps: %d entries (best of %d)\n", kEntries, kRounds);
    std::printf("  scan lookups %.1f ms (stat loop %.1f ms)\n", scanMs, statMs);
    std::printf("  split FoundFiles %.2f ms (byte split %.2f ms)\n", splitMs, floorMs);
    std::printf("  output name against every input %.1f ms\n", clashMs);
    std::printf("  join window list filled %.1f ms\n", joinWindowMs);
    vorpel::bench::msRow("split FoundFiles, 100,000 paths (anchor: byte split)", splitMs, floorMs,
                         "< 100 ms, linear");
    vorpel::bench::msRow("join window list, 100,000 paths (anchor: byte split)", joinWindowMs,
                         floorMs, "< 100 ms, linear");
    vorpel::bench::msRow("output name vs 100,000 inputs (anchor: stat loop)", clashMs, statMs,
                         "linear");
    vorpel::bench::msRow("scan lookups, 100,000 lines (anchor: stat loop)", scanMs, statMs,
                         "linear");
    return 0;
}
