// Memory of the program showing a 1,000,000-line link list: the program itself (runVorpel, as
// main() runs it) under the offscreen platform, started with the list on its command line and
// ended once the list has been shown; its resident size and peak against the same program
// showing a one-line list, each started as a process of its own.
// Then the join's memory: a process joining a 1 GiB input (and one of 1 KiB) through the join
// code the window runs, its peak against the input's size.
//   bench_memory                 the comparisons (medians of three starts each)
//   bench_memory show PATH       one start showing PATH; prints "VmRSS VmHWM" in kB
//   bench_memory join IN OUT     one join of IN into OUT; prints "VmRSS VmHWM" in kB
#include "BenchTable.h"
#include "app/VorpelApp.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/JoinEngine.h"
#include "system/SystemCalls.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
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

long statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// Once the window is shown and its first paint has run: report, then end.
void reportAndQuit(QMainWindow&)
{
    QTimer::singleShot(0, qApp, [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        std::printf("%ld %ld\n", statusKilobytes("VmRSS"), statusKilobytes("VmHWM"));
        std::fflush(stdout);
        QApplication::quit();
    });
}

struct Memory {
    long rss = 0;
    long peak = 0;
};

// The join of one input as the join window runs it (the join engine, its output written in
// place).
class AnswerYes : public vorpel::JoinUi {
public:
    bool replaceExisting(const std::string&) override { return true; }
    bool beforeFile(std::size_t, const std::string&) override { return true; }
    bool readEmptyTextAnyway(const std::string&) override { return true; }
};

int joinOnce(const char* input, const char* output)
{
    vorpel::PosixSystemCalls sys;
    vorpel::DriveMap drives;
    drives.set('Z', "/");
    vorpel::FileNamespace files(drives, sys);
    {
        AnswerYes answers;
        vorpel::joinFiles(files, {std::string("Z:") + input}, std::string("Z:") + output,
                          vorpel::JoinWrite::InPlace, answers);
    }
    std::printf("%ld %ld\n", statusKilobytes("VmRSS"), statusKilobytes("VmHWM"));
    return 0;
}

Memory runOnce(const char* self, const fs::path& list, const char* mode = "show",
               const char* extra = nullptr)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        execl(self, self, mode, list.c_str(), extra, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Memory memory;
    if (std::sscanf(output.c_str(), "%ld %ld", &memory.rss, &memory.peak) != 2)
        std::fprintf(stderr, "bench_memory: no figures from the program: %s\n", output.c_str());
    return memory;
}

Memory median(const char* self, const fs::path& list, const char* mode = "show",
              const char* extra = nullptr)
{
    std::vector<long> rss;
    std::vector<long> peak;
    for (int i = 0; i < 3; ++i) {
        const Memory m = runOnce(self, list, mode, extra);
        rss.push_back(m.rss);
        peak.push_back(m.peak);
    }
    std::sort(rss.begin(), rss.end());
    std::sort(peak.begin(), peak.end());
    return {rss[1], peak[1]};
}

// NC-like lines, a TAB in every tenth, about 26.8 bytes a line with its CR LF.
void writeList(const fs::path& path, int lines)
{
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i) {
        if (i % 10 == 0)
            out << "FILE=C:\\NC\\P" << (i % 100000) << "\t;c\r\n";
        else
            out << "FILE=C:\\NC\\O" << (1000 + i % 9000) << ".NC ;p" << (i % 1000) << "\r\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::string(argv[1]) == "show") {
        char* programArgv[] = {argv[0], argv[2], nullptr};
        return vorpel::runVorpel(2, programArgv, reportAndQuit);
    }
    if (argc == 4 && std::string(argv[1]) == "join")
        return joinOnce(argv[2], argv[3]);

    const fs::path folder =
        fs::temp_directory_path() / ("vorpel-bench-memory-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path big = folder / "big.lst";
    const fs::path small = folder / "one.lst";
    writeList(big, 1'000'000);
    writeList(small, 1);
    const double fileMb = static_cast<double>(fs::file_size(big)) / 1e6;

    const Memory one = median(argv[0], small);
    const Memory many = median(argv[0], big);

    // A text input of 1 GiB, NC-like lines with CR LF, and one of 1 KiB.
    const fs::path hugeInput = folder / "huge.nc";
    const fs::path tinyInput = folder / "tiny.nc";
    const std::string outPath = (folder / "out.nc").string();
    {
        std::string block;
        while (block.size() < (1u << 20))
            block += "N" + std::to_string(block.size()) + " G01 X12.5 Y-3.25 F1200\r\n";
        block.resize(1u << 20);
        block.replace(block.size() - 2, 2, "\r\n");
        std::ofstream huge(hugeInput, std::ios::binary);
        for (int i = 0; i < 1024; ++i)
            huge << block;
        std::ofstream(tinyInput, std::ios::binary) << block.substr(0, 1024);
    }
    const Memory joinTiny = median(argv[0], tinyInput, "join", outPath.c_str());
    const Memory joinHuge = median(argv[0], hugeInput, "join", outPath.c_str());
    const bool sameSize = fs::file_size(outPath) == fs::file_size(hugeInput);
    fs::remove_all(folder);

    const double rssMb = static_cast<double>(many.rss - one.rss) * 1024 / 1e6;
    const double peakMb = static_cast<double>(many.peak - one.peak) * 1024 / 1e6;
    std::printf(
        "memory showing 1,000,000 lines (%.1f MB file), above a one-line list (median of 3): "
        "resident %.1f MB (%.2f x the file), peak %.1f MB (%.2f x)\n",
        fileMb, rssMb, rssMb / fileMb, peakMb, peakMb / fileMb);
    using vorpel::bench::figure;
    vorpel::bench::printTableRow("memory, 1M-line list shown (resident, over 1 line)",
                                 figure(rssMb, "MB"), figure(fileMb, "MB file"), rssMb / fileMb,
                                 "<= 2 x file");
    vorpel::bench::printTableRow("memory, 1M-line list shown (peak, over 1 line)",
                                 figure(peakMb, "MB"), figure(fileMb, "MB file"), peakMb / fileMb,
                                 "<= 2 x file");

    const double joinPeakMb = static_cast<double>(joinHuge.peak) * 1024 / 1e6;
    const double joinTinyMb = static_cast<double>(joinTiny.peak) * 1024 / 1e6;
    std::printf("join of a 1 GiB input: peak %.1f MB (a 1 KiB input: %.1f MB)%s\n", joinPeakMb,
                joinTinyMb, sameSize ? "" : "; the output differs in size from the input!");
    vorpel::bench::printTableRow("memory, join of a 1 GiB input (peak; anchor: 1 KiB input)",
                                 figure(joinPeakMb, "MB"), figure(joinTinyMb, "MB"),
                                 joinPeakMb / joinTinyMb, "< 64 MB");
    return 0;
}
