// vorpel-batch as whole processes against the system's own tools, in the same run:
//   join  of 200 files of 2 MB      against cat   (target at most 1.1 x)
//   copy  of 1,000 files of 1 MiB   against cp -t (target at most 1.1 x)
//   check of 100,000 entries        against a bare stat() loop in a process of its own
//                                   that reads the same paths from a file (target at most 2 x)
// Each command starts with nothing left to store on the disk from the one before (sync), and
// the medians of the rounds are compared.
#include "BenchProcess.h"
#include "BenchTable.h"
#include "BenchTiming.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vorpel::bench::median;
using vorpel::bench::runProcess;
using vorpel::bench::SyncFirst;

constexpr int kRounds = 5;
constexpr int kJoinFiles = 200;
constexpr std::size_t kJoinFileBytes = 2 * 1024 * 1024;
constexpr int kCopyFiles = 1000;
constexpr std::size_t kCopyFileBytes = std::size_t{1} << 20;
constexpr int kCheckFolders = 100;
constexpr int kCheckFilesPerFolder = 1000;

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// NC-like text: short lines ended by CR LF, so the join writes the bytes it reads.
std::string programText(int seed)
{
    std::string text;
    text.reserve(kJoinFileBytes);
    for (int line = 0; text.size() < kJoinFileBytes; ++line)
        text += "N" + std::to_string(line) + " G01 X" + std::to_string((line * 37 + seed) % 1000)
            + ".125 F1200\r\n";
    text.resize(kJoinFileBytes - 2);
    if (text.back() == '\r')
        text.back() = ' ';
    return text + "\r\n";
}

struct Figures {
    double batch = 0;
    double anchor = 0;
};

// kRounds rounds of vorpel-batch then the anchor, each after prepare(); one more round first,
// not counted, so that neither pays for memory the machine has never used.
Figures compare(const std::vector<std::string>& batchArgs, const std::function<void()>& anchor,
                const std::function<void()>& prepare)
{
    std::vector<double> batchTimes;
    std::vector<double> anchorTimes;
    for (int round = 0; round <= kRounds; ++round) {
        prepare();
        const double b = vorpel::bench::secondsOf(
            [&] {
                if (runProcess(batchArgs) != 0)
                    std::fprintf(stderr, "vorpel-batch %s did not end with 0\n",
                                 batchArgs[1].c_str());
            },
            SyncFirst::Yes);
        const double a = vorpel::bench::secondsOf(anchor, SyncFirst::Yes);
        if (round > 0) {
            batchTimes.push_back(b);
            anchorTimes.push_back(a);
        }
    }
    return {median(batchTimes), median(anchorTimes)};
}

void print(const char* what, const char* anchorName, const Figures& f, double target)
{
    std::printf("  %-6s vorpel-batch %8.3f s   %-10s %8.3f s   ratio %5.2f x (target <= %.1f)\n",
                what, f.batch, anchorName, f.anchor, f.batch / f.anchor, target);
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.1f x", target);
    vorpel::bench::printTableRow(
        std::string("vorpel-batch ") + what + " (anchor: " + anchorName + ")",
        vorpel::bench::figure(f.batch * 1000, "ms"), vorpel::bench::figure(f.anchor * 1000, "ms"),
        f.batch / f.anchor, goal);
}

Figures benchJoin(const fs::path& root, const std::string& batch)
{
    fs::create_directories(root / "join/NC");
    std::string list;
    std::vector<std::string> catArgs = {"cat"};
    for (int i = 0; i < kJoinFiles; ++i) {
        const std::string name = "P" + std::to_string(1000 + i) + ".NC";
        writeFile(root / "join/NC" / name, programText(i));
        list += "FILE=C:\\NC\\" + name + "\r\n";
        catArgs.push_back((root / "join/NC" / name).string());
    }
    writeFile(root / "join/JOB.LST", list);
    const std::string joined = (root / "join/JOINED.NC").string();
    const std::string catted = (root / "join/CATTED.NC").string();
    const std::vector<std::string> batchArgs = {
        batch, "join", "C:\\JOB.LST", "C:\\JOINED.NC", "--settings", (root / "join.ini").string()};
    writeFile(root / "join.ini", "[Drives]\r\nC=" + (root / "join").string() + "\r\n");

    const Figures figures = compare(
        batchArgs, [&] { runProcess(catArgs, catted); },
        [&] {
            fs::remove(joined);
            fs::remove(catted);
        });
    if (fs::file_size(joined) != fs::file_size(catted))
        std::fprintf(stderr, "the join and cat wrote files of different sizes\n");
    fs::remove_all(root / "join");
    return figures;
}

Figures benchCopy(const fs::path& root, const std::string& batch)
{
    fs::create_directories(root / "copy/SRC");
    const std::string block(kCopyFileBytes, 'x');
    std::string list;
    std::vector<std::string> cpArgs = {"cp", "-t", (root / "copy/CPOUT").string()};
    for (int i = 0; i < kCopyFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%04d.NC", i);
        writeFile(root / "copy/SRC" / name, block);
        list += std::string("FILE=C:\\SRC\\") + name + "\r\n";
        cpArgs.push_back((root / "copy/SRC" / name).string());
    }
    writeFile(root / "copy/JOB.LST", list);
    writeFile(root / "copy.ini", "[Drives]\r\nC=" + (root / "copy").string() + "\r\n");
    const std::vector<std::string> batchArgs = {batch,
                                                "copy",
                                                "C:\\JOB.LST",
                                                "C:\\OUT",
                                                "--mkdir",
                                                "--settings",
                                                (root / "copy.ini").string()};

    const Figures figures = compare(
        batchArgs, [&] { runProcess(cpArgs); },
        [&] {
            fs::remove_all(root / "copy/OUT");
            fs::remove_all(root / "copy/CPOUT");
            fs::create_directory(root / "copy/CPOUT");
        });
    fs::remove_all(root / "copy");
    return figures;
}

Figures benchCheck(const fs::path& root, const std::string& batch, const std::string& self)
{
    std::string list;
    std::string hostPaths;
    // Every entry a name of its own; the names of a folder are links to one file, which makes
    // the tree quick to build and changes nothing for a lookup.
    for (int folder = 0; folder < kCheckFolders; ++folder) {
        const std::string folderName = "D" + std::to_string(100 + folder);
        fs::create_directories(root / "check" / folderName);
        const fs::path original = root / "check" / (folderName + ".original");
        std::ofstream(original, std::ios::binary).put('%');
        for (int i = 0; i < kCheckFilesPerFolder; ++i) {
            const std::string name = "O" + std::to_string(10000 + i) + ".NC";
            const fs::path host = root / "check" / folderName / name;
            fs::create_hard_link(original, host);
            list += "FILE=C:\\" + folderName + "\\" + name + "\r\n";
            hostPaths += host.string() + "\n";
        }
    }
    writeFile(root / "check.lst", list);
    writeFile(root / "check.paths", hostPaths);
    writeFile(root / "check.ini", "[Drives]\r\nC=" + (root / "check").string() + "\r\n");
    const std::vector<std::string> batchArgs = {batch, "check", (root / "check.lst").string(),
                                                "--settings", (root / "check.ini").string()};
    const std::vector<std::string> statArgs = {self, "--stat-loop",
                                               (root / "check.paths").string()};

    const Figures figures = compare(
        batchArgs, [&] { runProcess(statArgs); }, [] {});
    fs::remove_all(root / "check");
    return figures;
}

// The anchor of the check: read the paths, stat each, count the regular files.
int statLoop(const char* pathsFile)
{
    std::ifstream in(pathsFile, std::ios::binary);
    int regular = 0;
    for (std::string path; std::getline(in, path);) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ++regular;
    }
    std::printf("%d\n", regular);
    return 0;
}

} // namespace

// bench_batch [--batch=PATH] [join] [copy] [check]: the parts named, all three without a name;
// --batch measures another build of vorpel-batch (an older one, to compare in the same run).
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--stat-loop") == 0)
        return statLoop(argv[2]);
    std::string batch = VORPEL_BATCH_EXECUTABLE;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--batch=", 8) == 0)
            batch = argv[i] + 8;
        else
            parts.emplace_back(argv[i]);
    }
    const auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::string pattern = (fs::temp_directory_path() / "vorpel-bench-batch-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    std::printf("bench_batch: whole processes, medians of %d rounds (%s)\n", kRounds,
                batch.c_str());
    if (wanted("join"))
        print("join", "cat", benchJoin(root, batch), 1.1);
    std::fflush(stdout);
    if (wanted("copy"))
        print("copy", "cp -t", benchCopy(root, batch), 1.1);
    std::fflush(stdout);
    if (wanted("check"))
        print("check", "stat loop", benchCheck(root, batch, self), 2.0);
    fs::remove_all(root);
    return 0;
}
