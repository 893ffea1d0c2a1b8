// Sending programs to a control over FTP, against curl uploading the same files in the same run:
//   200 programs of 100 KB through FtpChannel (temporary name, rename), one process, one
//   connection, against curl -T "{F000.NC,...}" in one process        goal at most 1.2 x
//   the same with each program downloaded again and its SHA-256 compared with the bytes sent,
//   against the same curl upload                                          goal at most 2.2 x
// curl drives libcurl's easy interface, which now and then waits a whole second before it
// connects a passive data connection; FtpChannel runs the same libcurl on its multi interface and
// does not wait, so most of the distance between the two figures is those seconds. Each round
// prints both times, so a reader sees how much the anchor varied.
// The control is the tests' FTP server on 127.0.0.1 (the system's python3 with pyftpdlib). Both
// sides read the programs from files, log in once per run and store into a folder of their own,
// emptied before each round. The server, the files and curl's netrc are made once by SendTree,
// which a benchmark of vorpel-batch send can use as it is.
#include "BenchProcess.h"
#include "BenchTable.h"
#include "BenchTiming.h"
#include "machine/FtpChannel.h"
#include "system/Sha256.h"
#include "tests/support/FtpTestServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

    vorpel::FtpSettings settings(const std::string& folder) const
    {
        vorpel::FtpSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server.port();
        settings.user = server.user();
        settings.folder = folder;
        return settings;
    }
};

// Every program read from its file and put; with readBack, got again and compared.
bool sendAll(const SendTree& tree, const std::string& folder, bool readBack)
{
    vorpel::ChannelCredentials credentials;
    credentials.netrcPath = tree.netrc->path();
    vorpel::FtpChannel channel(tree.settings(folder), credentials);
    const vorpel::ChannelProgress goOn = [](std::uint64_t) { return true; };
    if (const vorpel::ChannelStatus failed = channel.open()) {
        std::fprintf(stderr, "%s\n", failed->message.c_str());
        return false;
    }
    std::string back;
    for (const fs::path& path : tree.programs) {
        const std::string bytes = readFile(path);
        const std::string name = path.filename().string();
        const std::string sent = vorpel::sha256Hex(bytes);
        if (const vorpel::ChannelStatus failed = channel.put(name, bytes, goOn)) {
            std::fprintf(stderr, "%s\n", failed->message.c_str());
            return false;
        }
        if (!readBack)
            continue;
        if (const vorpel::ChannelStatus failed = channel.get(name, back, goOn)) {
            std::fprintf(stderr, "%s\n", failed->message.c_str());
            return false;
        }
        if (vorpel::sha256Hex(back) != sent) {
            std::fprintf(stderr, "%s read back different\n", name.c_str());
            return false;
        }
    }
    return true;
}

bool curlUpload(const SendTree& tree, const std::string& folder)
{
    std::string files = "{";
    for (const fs::path& path : tree.programs)
        files += (files.size() > 1 ? "," : "") + path.string();
    files += "}";
    const std::string url = "ftp://" + tree.server.user() + "@127.0.0.1:"
        + std::to_string(tree.server.port()) + "/" + folder + "/";
    return runProcess({"curl", "-sS", "--netrc-file", tree.netrc->path(), "-T", files, url}) == 0;
}

struct Figures {
    double ours = 0;
    double anchor = 0;
};

// kRounds rounds of ours then the anchor, after one round not counted (the files in the page
// cache and the server warm for both).
Figures compare(const SendTree& tree, bool readBack)
{
    std::vector<double> oursTimes;
    std::vector<double> anchorTimes;
    for (int round = 0; round <= kRounds; ++round) {
        tree.emptyFolder("ours");
        tree.emptyFolder("anchor");
        bool sent = true;
        const double o = vorpel::bench::secondsOf([&] { sent = sendAll(tree, "ours", readBack); });
        bool uploaded = true;
        const double a = vorpel::bench::secondsOf([&] { uploaded = curlUpload(tree, "anchor"); });
        if (!sent || !uploaded || tree.server.namesIn("ours").size() != kPrograms
            || tree.server.namesIn("anchor").size() != kPrograms)
            std::fprintf(stderr, "round %d: not every program arrived\n", round);
        if (round > 0) {
            oursTimes.push_back(o);
            anchorTimes.push_back(a);
            std::printf("  round %d: ours %.1f ms, curl %.1f ms\n", round, o * 1000, a * 1000);
        }
    }
    return {median(oursTimes), median(anchorTimes)};
}

void row(const std::string& work, const Figures& f, const char* goal)
{
    std::printf("  %-52s %9.1f ms   curl -T %9.1f ms   ratio %5.2f (goal %s)\n", work.c_str(),
                f.ours * 1000, f.anchor * 1000, f.ours / f.anchor, goal);
    vorpel::bench::printTableRow(work + " (anchor: curl -T, one process)",
                                 vorpel::bench::figure(f.ours * 1000, "ms"),
                                 vorpel::bench::figure(f.anchor * 1000, "ms"), f.ours / f.anchor,
                                 goal);
}

} // namespace

int main()
{
    const SendTree tree;
    std::printf("send over FTP: %d programs of %zu bytes to 127.0.0.1, median of %d rounds\n",
                kPrograms, kProgramBytes, kRounds);
    row("FtpChannel put of 200 x 100 KB", compare(tree, false), "<= 1.2 x");
    row("FtpChannel put and read back of 200 x 100 KB", compare(tree, true), "<= 2.2 x");
    return 0;
}
