// vorpel-batch send of 200 programs of 100 KB to a control over FTP, against curl in the same
// run, each side one process over one connection:
//   send (each program under a temporary name, then RNFR/RNTO)
//       against curl -T "{F000.NC,...}"                                   goal at most 1.2 x
//       against curl uploading each program under a temporary name and renaming it with the
//       same RNFR/RNTO (curl --next, -Q), the same protocol work             (for comparison)
//   send with Rename=0 (each program under its own name) against curl -T   goal at most 1.2 x
//   send with ReadBack=1 (each program got again and its SHA-256 compared)
//       against curl -T                                                    goal at most 2.2 x
//       against the curl upload with renames, then curl getting every program back
// The control is the tests' FTP server on 127.0.0.1 (the system's python3 with pyftpdlib), on
// the same two cores as the sender: each command the control answers costs the same on both
// sides. curl drives libcurl's easy interface, which now and then waits a whole second (or
// many) before it connects a passive data connection; each round prints both times, so a
// reader sees how much the anchor varied, and the medians are compared.
#include "BenchProcess.h"
#include "BenchTable.h"
#include "BenchTiming.h"
#include "tests/support/FtpTestServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vorpel::bench::median;
using vorpel::bench::runProcess;

constexpr int kRounds = 3;
constexpr int kPrograms = 200;
constexpr std::size_t kProgramBytes = 100 * 1000;

// NC-like text, CR LF lines, differing from program to program in its first line.
std::string programText(std::size_t size, int seed)
{
    std::string line = "N0 G01 X12.125 Y-3.5 Z0.25 F1200\r\n";
    std::string text = "%\r\nO" + std::to_string(1000 + seed) + "\r\n";
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.resize(size - 2);
    if (text.back() == '\r')
        text.back() = ' ';
    return text + "\r\n";
}

// The server, the programs as files, and a netrc for curl (no password on a command line).
struct SendTree {
    vorpel::test::FtpTestServer server;
    fs::path root;
    std::vector<fs::path> programs;
    std::unique_ptr<vorpel::test::TempNetrc> netrc;

    SendTree()
        : root(fs::temp_directory_path() / ("vorpel-bench-send-" + std::to_string(::getpid())))
    {
        fs::create_directories(root / "src");
        for (int i = 0; i < kPrograms; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%03d.NC", i);
            const fs::path path = root / "src" / name;
            const std::string bytes = programText(kProgramBytes, i);
            std::ofstream(path, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            programs.push_back(path);
        }
        netrc = std::make_unique<vorpel::test::TempNetrc>("127.0.0.1", server.user(),
                                                           server.password());
    }
    ~SendTree() { fs::remove_all(root); }

    // An empty folder of the server's, for one round of one side.
    void emptyFolder(const std::string& folder) const
    {
        fs::remove_all(server.root() / folder);
        fs::create_directories(server.root() / folder);
    }
};

std::string ftpUrl(const SendTree& tree, const std::string& folder)
{
    return "ftp://" + tree.server.user() + "@127.0.0.1:" + std::to_string(tree.server.port()) + "/"
        + folder + "/";
}

// vorpel-batch send of the list to the machine named, its history and ~/.netrc in the tree.
bool batchSend(const SendTree& tree, const std::string& machine)
{
    return runProcess({VORPEL_BATCH_EXECUTABLE, "send", "--replace", "--settings",
                       (tree.root / "vorpel.ini").string(), (tree.root / "JOB.LST").string(),
                       machine})
        == 0;
}

bool curlUpload(const SendTree& tree, const std::string& folder)
{
    std::string files = "{";
    for (const fs::path& path : tree.programs)
        files += (files.size() > 1 ? "," : "") + path.string();
    files += "}";
    return runProcess({"curl", "-sS", "--netrc-file", tree.netrc->path(), "-T", files,
                       ftpUrl(tree, folder)})
        == 0;
}

// curl putting each program under a temporary name and renaming it when complete, as send does.
bool curlUploadRenamed(const SendTree& tree, const std::string& folder)
{
    std::vector<std::string> args = {"curl", "-sS"};
    for (std::size_t i = 0; i < tree.programs.size(); ++i) {
        const std::string name = tree.programs[i].filename().string();
        const std::string temporary = ".curl-" + std::to_string(i) + ".tmp";
        if (i > 0)
            args.push_back("--next");
        for (const std::string& arg :
             {std::string("--netrc-file"), tree.netrc->path(), std::string("-T"),
              tree.programs[i].string(), std::string("-Q"), "-RNFR " + temporary,
              std::string("-Q"), "-RNTO " + name, ftpUrl(tree, folder) + temporary})
            args.push_back(arg);
    }
    return runProcess(args) == 0;
}

bool curlGetBack(const SendTree& tree, const std::string& folder)
{
    const fs::path back = tree.root / "back";
    fs::remove_all(back);
    return runProcess({"curl", "-sS", "--netrc-file", tree.netrc->path(), "--create-dirs",
                       ftpUrl(tree, folder) + "F[000-199].NC", "-o", (back / "#1.NC").string()})
        == 0;
}

struct Figures {
    double ours = 0;
    double anchor = 0;
};

// kRounds rounds of ours then the anchor, after one round not counted (the files in the page
// cache and the server warm for both).
Figures compare(const SendTree& tree, const std::string& machine,
                const std::function<bool()>& anchor)
{
    std::vector<double> oursTimes;
    std::vector<double> anchorTimes;
    for (int round = 0; round <= kRounds; ++round) {
        tree.emptyFolder("ours");
        tree.emptyFolder("anchor");
        bool sent = true;
        const double o = vorpel::bench::secondsOf([&] { sent = batchSend(tree, machine); });
        bool done = true;
        const double a = vorpel::bench::secondsOf([&] { done = anchor(); });
        if (!sent || !done || tree.server.namesIn("ours").size() != kPrograms
            || tree.server.namesIn("anchor").size() != kPrograms)
            std::fprintf(stderr, "round %d: not every program arrived\n", round);
        if (round > 0) {
            oursTimes.push_back(o);
            anchorTimes.push_back(a);
            std::printf("  round %d: ours %.1f ms, anchor %.1f ms, ratio %.2f\n", round, o * 1000,
                        a * 1000, o / a);
        }
    }
    return {median(oursTimes), median(anchorTimes)};
}

void row(const std::string& work, const std::string& anchor, const Figures& f, const char* goal)
{
    std::printf("  %-44s %9.1f ms   %-28s %9.1f ms   ratio %5.2f (goal %s)\n", work.c_str(),
                f.ours * 1000, anchor.c_str(), f.anchor * 1000, f.ours / f.anchor, goal);
    vorpel::bench::printTableRow(work + " (anchor: " + anchor + ")",
                                 vorpel::bench::figure(f.ours * 1000, "ms"),
                                 vorpel::bench::figure(f.anchor * 1000, "ms"), f.ours / f.anchor,
                                 goal);
}

} // namespace

int main()
{
    const SendTree tree;
    // The list, three machines on the one server, and a history and ~/.netrc of the run's own.
    std::string list;
    for (const fs::path& path : tree.programs)
        list += "FILE=" + path.string() + "\r\n";
    std::ofstream(tree.root / "JOB.LST", std::ios::binary) << list;
    std::string settings;
    for (const auto& [machine, keys] :
         {std::pair<const char*, const char*>{"SEND", "ReadBack=0\r\n"},
          {"ASIS", "ReadBack=0\r\nRename=0\r\n"}, {"BACK", "ReadBack=1\r\n"}})
        settings += std::string("[Machine.") + machine + "]\r\nChannel=ftp\r\nHost=127.0.0.1\r\nPort="
            + std::to_string(tree.server.port()) + "\r\nUser=" + tree.server.user()
            + "\r\nFolder=ours\r\n" + keys;
    std::ofstream(tree.root / "vorpel.ini", std::ios::binary) << settings;
    fs::create_directories(tree.root / "home");
    fs::copy_file(tree.netrc->path(), tree.root / "home/.netrc");
    fs::permissions(tree.root / "home/.netrc", fs::perms::owner_read | fs::perms::owner_write);
    setenv("HOME", (tree.root / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (tree.root / "state").c_str(), 1);

    std::printf("vorpel-batch send over FTP: %d programs of %zu bytes to 127.0.0.1, median of %d "
                "rounds\n",
                kPrograms, kProgramBytes, kRounds);
    const auto upload = [&] { return curlUpload(tree, "anchor"); };
    const auto uploadRenamed = [&] { return curlUploadRenamed(tree, "anchor"); };
    const auto uploadRenamedGetBack = [&] {
        return curlUploadRenamed(tree, "anchor") && curlGetBack(tree, "anchor");
    };
    row("send 200 x 100 KB", "curl -T", compare(tree, "SEND", upload), "<= 1.2 x");
    row("send 200 x 100 KB", "curl -T, same renames", compare(tree, "SEND", uploadRenamed),
        "<= 1.2 x");
    row("send 200 x 100 KB, Rename=0", "curl -T", compare(tree, "ASIS", upload), "<= 1.2 x");
    row("send 200 x 100 KB, read back", "curl -T", compare(tree, "BACK", upload), "<= 2.2 x");
    row("send 200 x 100 KB, read back", "curl -T renamed, curl get",
        compare(tree, "BACK", uploadRenamedGetBack), "<= 2.2 x");
    return 0;
}
