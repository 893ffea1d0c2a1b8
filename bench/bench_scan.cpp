// The presence scan over 10,000 real files, with the file test through the file namespace inside
// one cache scope, against a bare stat() of the same host paths. Once with the names on disk in
// the case the lines give (target at most 2 x stat) and once in the other case (at most 3 x).
#include "BenchTable.h"
#include "core/Scan.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 100 folders of 100 files give the 10,000 entries named in the table rows.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kRounds = 5;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The lambda takes unsigned char because tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Seconds for one pass over all the files, each field the smallest of the rounds.
struct Figures {
    double stat;
    double scan;
};

// Files on disk named in upper case, or in lower case when wrongCase; the lines always give the
// upper-case program paths, as the scan builds them.
Figures measure(const fs::path& root, bool wrongCase)
{
    std::vector<std::string> lines;
    std::vector<std::string> hostPaths;
    for (int d = 0; d < kFolders; ++d) {
        char folder[16];
        // Folder 7 becomes D007, or d007 on disk when wrongCase; the line built below keeps D007
        // in both cases.
        std::snprintf(folder, sizeof folder, "D%03d", d);
        const std::string hostFolder = wrongCase ? lower(folder) : folder;
        fs::create_directories(root / hostFolder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            char name[16];
            // The number runs on across folders, so no file name occurs twice: file 42 of folder 7
            // is 7 * 100 + 42, giving F00742.NC.
            std::snprintf(name, sizeof name, "F%05d.NC", d * kFilesPerFolder + f);
            const fs::path host = root / hostFolder / (wrongCase ? lower(name) : name);
            std::ofstream(host).put('x');
            hostPaths.push_back(host.string());
            // For that file the line reads FILE=C:\D007\F00742.NC ;entry, while hostPaths holds
            // its real spelling at the same index.
            lines.push_back(std::string("FILE=C:\\") + folder + "\\" + name + " ;entry");
        }
    }

    vorpel::PosixSystemCalls sys;
    vorpel::DriveMap drives;
    // Drive C stands for this measurement's own root, so C:\D007 leads to the folder D007 or d007
    // made above.
    drives.set('C', root.string());
    vorpel::FileNamespace files(drives, sys);

    // Starts above any real timing, so the first round always replaces both values.
    Figures best{1e9, 1e9};
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        std::size_t found = 0;
        // The anchor also checks for a regular file, so that it answers a question like the one
        // isFile is asked. It runs before the scan in every round, and taking the best round
        // lessens the effect of a slow first access to the disk.
        for (const std::string& path : hostPaths) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ++found;
        }
        best.stat = std::min(best.stat, seconds(Clock::now() - start));

        start = Clock::now();
        std::string foundFiles;
        {
            // Opened anew in each round and closed by the end of this block, before the clock is
            // read, so the scan's time includes both setting up the cache scope and ending it.
            vorpel::FileNamespace::CacheScope cache(files);
            vorpel::ScanServices services;
            // Both callbacks capture locals by reference, so services must not be used beyond this
            // block.
            services.fileExists = [&](const std::string& path) { return files.isFile(path); };
            std::size_t missing = 0;
            services.reportMissing = [&](const std::string&) { ++missing; };
            foundFiles = vorpel::runScan(lines, services);
            // A mismatch only prints a message: the round's time still counts and the exit code
            // stays 0, so stderr has to be read along with the figures.
            if (missing != 0 || found != hostPaths.size())
                std::fprintf(stderr, "bench_scan: %zu files missing\n", missing);
        }
        best.scan = std::min(best.scan, seconds(Clock::now() - start));
    }
    return best;
}

} // namespace

int main()
{
    // mkdtemp replaces the X's in place and creates the folder, which gives each run a root of its
    // own.
    std::string pattern = (fs::temp_directory_path() / "vorpel-bench-scan-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    // Separate subfolders keep the two sets of files apart, since on a file system that ignores
    // case their names would otherwise collide. The root is removed once both are measured.
    const Figures right = measure(root / "right", false);
    const Figures wrong = measure(root / "wrong", true);
    fs::remove_all(root);

    std::printf("bench_scan: %d entries (best of %d)\n", kFolders * kFilesPerFolder, kRounds);
    std::printf("  names in the right case: stat %.4f s, scan %.4f s, ratio %.2f x (target <= 2)\n",
                right.stat, right.scan, right.scan / right.stat);
    // Times are kept in seconds and multiplied by 1000 for the table; the ratio needs no
    // conversion, as both sides share the unit.
    vorpel::bench::printTableRow("scan of 10,000 lines, names in their case (anchor: stat loop)",
                                 vorpel::bench::figure(right.scan * 1000, "ms"),
                                 vorpel::bench::figure(right.stat * 1000, "ms"),
                                 right.scan / right.stat, "<= 2 x stat");
    vorpel::bench::printTableRow("scan of 10,000 lines, names in another case (anchor: stat loop)",
                                 vorpel::bench::figure(wrong.scan * 1000, "ms"),
                                 vorpel::bench::figure(wrong.stat * 1000, "ms"),
                                 wrong.scan / wrong.stat, "<= 3 x stat");
    std::printf("  names in the wrong case: stat %.4f s, scan %.4f s, ratio %.2f x (target <= 3)\n",
                wrong.stat, wrong.scan, wrong.scan / wrong.stat);
    return 0;
}
