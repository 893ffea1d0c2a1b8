// The scan's lookups: 10,000 program paths in upper case, spread over a few folders whose
// host names are in lower case, looked up with and without the per-command folder cache; and
// the same without the cache where the names on the disk are in the case the paths give, which
// costs one stat each (against a bare stat() of the same files, in the summary table).
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include "BenchTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 5 folders of 2,000 files make the 10,000 paths that the benchmark names and the summary row
// state, so those labels must change along with these numbers.
constexpr int kFolders = 5;
constexpr int kFilesPerFolder = 2000;

// Owns a temporary folder on disk for as long as it lives. programPaths and hostPaths are filled
// in step, so the same index names the same file in both.
struct Tree {
    fs::path root;
    std::vector<std::string> programPaths;
    std::vector<std::string> hostPaths;

    explicit Tree(bool namesInProgramCase = false)
    {
        // mkdtemp writes the chosen name over the X's, so it needs this writable string rather
        // than a constant. Without a folder there is nothing to measure, hence the abort.
        std::string pattern = (fs::temp_directory_path() / "vorpel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        for (int folder = 0; folder < kFolders; ++folder) {
            const fs::path dir =
                root / ((namesInProgramCase ? "NC" : "nc") + std::to_string(folder));
            fs::create_directory(dir);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const std::string name = (namesInProgramCase ? "O" : "o")
                    + std::to_string(9000 + file) + (namesInProgramCase ? ".NC" : ".nc");
                std::ofstream(dir / name) << "%\n";
                hostPaths.push_back((dir / name).string());
                // The program path is in upper case for either kind of tree. File 0 of folder 0 is
                // C:\NC0\O9000.NC, found on disk as nc0/o9000.nc or NC0/O9000.NC; the last number
                // in each folder is 10999.
                programPaths.push_back("C:\\NC" + std::to_string(folder) + "\\O"
                                       + std::to_string(9000 + file) + ".NC");
            }
        }
    }
    ~Tree()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const Tree& lowerCaseTree()
{
    // Built on the first call and removed at program exit, so all users share one set of files.
    static const Tree tree;
    return tree;
}

const Tree& programCaseTree()
{
    static const Tree tree(true);
    return tree;
}

// The default argument is evaluated only when the caller leaves it out, so a run on the other tree
// does not create this one. Either way the files exist before the timed loop starts.
void resolvePaths(benchmark::State& state, bool cached, const Tree& tree = lowerCaseTree())
{
    vorpel::PosixSystemCalls system;
    vorpel::DriveMap drives;
    drives.set('C', tree.root.string());
    const vorpel::FileNamespace files(drives, system);
    for (auto _ : state) {
        // The scope opens and closes within one iteration, so its set-up and end are timed and no
        // pass inherits the scope of the pass before.
        std::optional<vorpel::FileNamespace::CacheScope> scope;
        if (cached)
            scope.emplace(files);
        int found = 0;
        for (const std::string& path : tree.programPaths)
            found += files.isFile(path) ? 1 : 0;
        // Keeps the compiler from dropping lookups whose result is otherwise unused.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(tree.programPaths.size()));
}

void BM_IsFile10000_WithCache(benchmark::State& state)
{
    resolvePaths(state, true);
}
void BM_IsFile10000_WithoutCache(benchmark::State& state)
{
    resolvePaths(state, false);
}

void BM_IsFile10000_WithoutCache_NamesInTheirCase(benchmark::State& state)
{
    resolvePaths(state, false, programCaseTree());
}

BENCHMARK(BM_IsFile10000_WithCache)->Unit(benchmark::kMillisecond);
// Fixed at one pass over the 10,000 paths; the other two leave the number of iterations to the
// library.
BENCHMARK(BM_IsFile10000_WithoutCache)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsFile10000_WithoutCache_NamesInTheirCase)->Unit(benchmark::kMillisecond);

double bestMs(const std::function<void()>& work)
{
    double best = 1e12;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return best;
}

// The summary row: uncached lookups of names in their case against a stat() of each file.
void tableRow()
{
    const Tree& tree = programCaseTree();
    vorpel::PosixSystemCalls system;
    vorpel::DriveMap drives;
    drives.set('C', tree.root.string());
    const vorpel::FileNamespace files(drives, system);
    // Both timed loops add to this one counter over all their rounds, so it is no file count; it
    // only keeps the work alive.
    int found = 0;
    const double lookupMs = bestMs([&] {
        for (const std::string& path : tree.programPaths)
            found += files.isFile(path) ? 1 : 0;
    });
    const double statMs = bestMs([&] {
        for (const std::string& path : tree.hostPaths) {
            struct stat st {};
            found += ::stat(path.c_str(), &st) == 0 ? 1 : 0;
        }
    });
    benchmark::DoNotOptimize(found);
    vorpel::bench::printTableRow("uncached lookups, 10,000 paths in their case (anchor: stat loop)",
                                 vorpel::bench::figure(lookupMs, "ms"),
                                 vorpel::bench::figure(statMs, "ms"), lookupMs / statMs,
                                 "one stat each");
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argc and argv. The summary row is measured separately
    // afterwards, whichever benchmarks a filter selected.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tableRow();
    return 0;
}
