// One search step over a million-line list without a hit, the worst case of Find Next, against
// grep -c -F -i over the same text in the same run.
#include "BenchTable.h"
#include "core/FindStep.h"
#include "core/LinkLines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLineCount = 1'000'000;
constexpr const char* kFindText = "zq9x"; // occurs in no line, in either case

// A link list as machinists keep them: mostly keyword lines, a share with Japanese comments
// (荒加工 φ10 ｴﾝﾄﾞﾐﾙ in code page 932) and block comments.
std::vector<std::string> makeLines()
{
    std::vector<std::string> lines;
    lines.reserve(kLineCount);
    char buffer[128];
    for (int i = 0; i < kLineCount; ++i) {
        switch (i % 10) {
        case 0:
        case 1:
            std::snprintf(buffer, sizeof buffer,
                          "FILE=C:\\NC\\TW\\O%05d.NC0 ;\x8D\x72\x89\xC1\x8D\x48 \x83\xD3"
                          "10 "
                          "\xB4\xDD\xC4\xDE\xD0\xD9",
                          i % 100000);
            break;
        case 2:
            std::snprintf(buffer, sizeof buffer, "/* OPERATION %d FINISH PASS */", i);
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "FILE=C:\\NC\\TW\\O%05d.NC0", i % 100000);
            break;
        }
        lines.emplace_back(buffer);
    }
    return lines;
}

const std::vector<std::string>& benchLines()
{
    static const std::vector<std::string> lines = makeLines();
    return lines;
}

// The list as the main window holds it once loaded: one buffer with the lines as offsets. The
// search runs over that; building it is the load's work, not the search's.
const vorpel::LinkLines& shownLines()
{
    static const vorpel::LinkLines lines(benchLines());
    return lines;
}

// CPU time, so that other work on the machine does not tilt the comparison.
double cpuMilliseconds(const timespec& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double processCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return cpuMilliseconds(now);
}

double childrenCpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double findStepMilliseconds()
{
    const auto& lines = shownLines();
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = processCpuMilliseconds();
        const int hit = vorpel::findStep(lines, -1, kFindText, vorpel::FindDirection::Down);
        benchmark::DoNotOptimize(hit);
        best = std::min(best, processCpuMilliseconds() - start);
    }
    return best;
}

// grep in the C locale compares bytes, as the list's code page 932 text needs. Run directly
// (no shell), its output thrown away; its own CPU time is what is compared.
double grepMilliseconds(const std::string& path)
{
    std::string pattern = kFindText;
    std::string file = path;
    char grep[] = "grep";
    char count[] = "-c";
    char fixed[] = "-F";
    char ignoreCase[] = "-i";
    char* argv[] = {grep, count, fixed, ignoreCase, pattern.data(), file.data(), nullptr};
    char locale[] = "LC_ALL=C";
    char* envp[] = {locale, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    double best = 1e9;
    for (int run = 0; run < 5 && best > 0; ++run) {
        const double start = childrenCpuMilliseconds();
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawnp(&pid, "grep", &actions, nullptr, argv, envp) != 0
            || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
            best = -1;
        else
            best = std::min(best, childrenCpuMilliseconds() - start);
    }
    posix_spawn_file_actions_destroy(&actions);
    return best;
}

// Texts that occur in no line: one whose first letter is rare, and ones whose start or long
// prefix stands in every line, so that the comparison itself is exercised.
constexpr const char* kMissingTexts[] = {kFindText, "o00000x", "file=c:\\nc\\tw\\o0000x"};

void BM_FindStepWithoutHit(benchmark::State& state)
{
    const auto& lines = shownLines();
    const char* text = kMissingTexts[state.range(0)];
    state.SetLabel(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(vorpel::findStep(lines, -1, text, vorpel::FindDirection::Down));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_FindStepWithoutHit)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/vorpel_bench_find_XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    ::close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : benchLines())
            out << line << "\r\n";
    }
    const double ours = findStepMilliseconds();
    const double grep = grepMilliseconds(path);
    std::remove(path.c_str());

    std::printf("findStep over %d lines, no hit: %.2f ms CPU\n", kLineCount, ours);
    if (grep <= 0) {
        std::printf("grep -c -F -i: could not be run\n");
        return 0;
    }
    std::printf("grep -c -F -i over the same text: %.2f ms CPU\n", grep);
    std::printf("ratio findStep / grep: %.2f (target at most 2)\n", ours / grep);
    vorpel::bench::printTableRow("find in the list, no hit (anchor: grep -c -F -i)",
                                 vorpel::bench::figure(ours, "ms"),
                                 vorpel::bench::figure(grep, "ms"), ours / grep, "<= 2 x grep");
    return 0;
}
