// The scan's lookups: 10,000 program paths in upper case, spread over a few folders whose
// host names are in lower case, looked up with and without the per-command folder cache.
#include "platform/DriveMap.h"
#include "platform/FileNamespace.h"
#include "platform/SystemCalls.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 5;
constexpr int kFilesPerFolder = 2000;

struct Tree {
    fs::path root;
    std::vector<std::string> programPaths;

    Tree()
    {
        std::string pattern = (fs::temp_directory_path() / "vorpel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        for (int folder = 0; folder < kFolders; ++folder) {
            const fs::path dir = root / ("nc" + std::to_string(folder));
            fs::create_directory(dir);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const std::string name = "o" + std::to_string(9000 + file) + ".nc";
                std::ofstream(dir / name) << "%\n";
                programPaths.push_back("C:\\NC" + std::to_string(folder) + "\\O"
                                       + std::to_string(9000 + file) + ".NC");
            }
        }
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

void resolvePaths(benchmark::State& state, bool cached)
{
    static const Tree tree;
    vorpel::PosixSystemCalls system;
    vorpel::DriveMap drives;
    drives.set('C', tree.root.string());
    const vorpel::FileNamespace files(drives, system);
    for (auto _ : state) {
        std::optional<vorpel::FileNamespace::CacheScope> scope;
        if (cached)
            scope.emplace(files);
        int found = 0;
        for (const std::string& path : tree.programPaths)
            found += files.isFile(path) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(tree.programPaths.size()));
}

void BM_IsFile10000_WithCache(benchmark::State& state) { resolvePaths(state, true); }
void BM_IsFile10000_WithoutCache(benchmark::State& state) { resolvePaths(state, false); }

BENCHMARK(BM_IsFile10000_WithCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsFile10000_WithoutCache)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
