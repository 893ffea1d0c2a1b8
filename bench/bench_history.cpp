// The transfer history's costs, each against its anchor in the same run:
//   vorpel-batch copy   of 1,000 files (1 GiB)  against openssl dgst -sha256 of the same files
//   vorpel-batch join   of 200 files of 2 MB    against openssl dgst -sha256 of its inputs
//   vorpel-batch verify of 1,000 files          against openssl dgst -sha256 of both sides
//   vorpel-batch history --file for one file among 1,000,000 recorded   (goal under 50 ms)
//   vorpel-batch history --json of all 1,000,000 against sqlite3 -json over the same rows, in
//                        time (goal at most 1.0 x) and in peak memory (goal under 64 MB)
//   the windows' copy and join engines with recording against the same without recording
// The hash on one core is the floor the batch commands are held to: the copy, which hashes two
// files at once on two cores, at most 0.7 x, the join and verify at most 1.0 x. Every file the
// benchmark makes lies in one temporary folder, removed at the end.
#include "BenchProcess.h"
#include "BenchTable.h"
#include "BenchTiming.h"
#include "SilentCopyUi.h"
#include "system/CopyEngine.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/JoinEngine.h"
#include "system/SystemCalls.h"
#include "system/TransferHistory.h"
#include "system/TransferRecording.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vorpel::bench::median;
using vorpel::bench::runProcess;
using vorpel::bench::SilentCopyUi;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kCopyFiles = 1000;
constexpr std::size_t kCopyFileBytes = std::size_t{1} << 20;
constexpr int kJoinFiles = 200;
constexpr std::size_t kJoinFileBytes = 2 * 1000 * 1000;
constexpr int kHistoryTransfers = 1000;
constexpr int kHistoryFilesEach = 1000;

struct Figures {
    double ours = 0;
    double anchor = 0;
    // Each round's ratio of ours to the anchor's, in the order run: the spread of the rounds.
    std::vector<double> ratios = {};
};

// kRounds rounds of ours then the anchor, after one round not counted (the page cache warm for
// both, as it is after a list has just been checked).
// prepareAnchorToo: prepare runs before the anchor as well, for two runs of the same work that
// must each start from the same state (outside the time measured).
Figures compare(const std::function<void()>& ours, const std::function<void()>& anchor,
                const std::function<void()>& prepare, bool prepareAnchorToo = false)
{
    std::vector<double> oursTimes;
    std::vector<double> anchorTimes;
    for (int round = 0; round <= kRounds; ++round) {
        prepare();
        const double o = vorpel::bench::secondsOf(ours, vorpel::bench::SyncFirst::Yes);
        if (prepareAnchorToo)
            prepare();
        const double a = vorpel::bench::secondsOf(anchor, vorpel::bench::SyncFirst::Yes);
        if (round > 0) {
            oursTimes.push_back(o);
            anchorTimes.push_back(a);
        }
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < oursTimes.size(); ++i)
        ratios.push_back(oursTimes[i] / anchorTimes[i]);
    return {median(oursTimes), median(anchorTimes), ratios};
}

void row(const std::string& work, const std::string& anchorName, const Figures& f, const char* goal)
{
    std::printf("  %-40s %9.1f ms   %-28s %9.1f ms   ratio %5.2f (goal %s)\n", work.c_str(),
                f.ours * 1000, anchorName.c_str(), f.anchor * 1000, f.ours / f.anchor, goal);
    if (!f.ratios.empty()) {
        const auto [least, most] = std::minmax_element(f.ratios.begin(), f.ratios.end());
        std::printf("  %-40s round ratios min %.2f median %.2f max %.2f\n", "", *least,
                    median(f.ratios), *most);
    }
    vorpel::bench::printTableRow(
        work + " (anchor: " + anchorName + ")", vorpel::bench::figure(f.ours * 1000, "ms"),
        vorpel::bench::figure(f.anchor * 1000, "ms"), f.ours / f.anchor, goal);
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// NC-like text, CR LF lines, differing from file to file in its first line.
std::string programText(std::size_t size, int seed)
{
    std::string line = "N0 G01 X12.125 Y-3.5 Z0.25 F1200\r\n";
    std::string text = "O" + std::to_string(10000 + seed) + "\r\n";
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.resize(size - 2);
    if (text.back() == '\r')
        text.back() = ' ';
    return text + "\r\n";
}

struct Tree {
    fs::path root;
    std::string batch;
    std::string settings;
    std::vector<std::string> copySources; // host paths
    std::vector<std::string> copyPrograms;
    std::vector<std::string> joinSources;
    std::vector<std::string> joinPrograms;
};

std::vector<std::string> opensslOver(const std::vector<std::string>& files)
{
    std::vector<std::string> args = {"openssl", "dgst", "-sha256"};
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

void benchBatch(Tree& tree)
{
    const fs::path& root = tree.root;
    const std::string out = (root / "c/OUT").string();
    std::vector<std::string> targets;
    for (const std::string& source : tree.copySources)
        targets.push_back(out + "/" + fs::path(source).filename().string());

    const Figures copy = compare(
        [&] {
            if (runProcess({tree.batch, "copy", "C:\\COPY.LST", "C:\\OUT", "--mkdir", "--settings",
                            tree.settings})
                != 0)
                std::fprintf(stderr, "vorpel-batch copy failed\n");
        },
        [&] { runProcess(opensslOver(tree.copySources)); }, [&] { fs::remove_all(out); });
    row("vorpel-batch copy 1,000 x 1 MiB", "openssl dgst", copy, "<= 0.7");

    std::vector<std::string> bothSides = tree.copySources;
    bothSides.insert(bothSides.end(), targets.begin(), targets.end());
    const Figures verify = compare(
        [&] {
            if (runProcess(
                    {tree.batch, "verify", "C:\\COPY.LST", "C:\\OUT", "--settings", tree.settings})
                != 0)
                std::fprintf(stderr, "vorpel-batch verify did not find every file the same\n");
        },
        [&] { runProcess(opensslOver(bothSides)); }, [] {});
    row("vorpel-batch verify 1,000 files", "openssl dgst, both sides", verify, "<= 1.0");
    fs::remove_all(out);

    const std::string joined = (root / "c/JOINED.NC").string();
    const Figures join = compare(
        [&] {
            if (runProcess({tree.batch, "join", "C:\\JOIN.LST", "C:\\JOINED.NC", "--settings",
                            tree.settings})
                != 0)
                std::fprintf(stderr, "vorpel-batch join failed\n");
        },
        [&] { runProcess(opensslOver(tree.joinSources)); }, [&] { fs::remove(joined); });
    row("vorpel-batch join 200 x 2 MB", "openssl dgst of its inputs", join, "<= 1.0");
    fs::remove(joined);
}

// The engines the windows run, in this process: recording on (digests and one record) against
// off.
void benchWindows(Tree& tree)
{
    vorpel::PosixSystemCalls sys;
    vorpel::FileNamespace files(vorpel::DriveMap::defaults((tree.root / "c").string()), sys);
    const vorpel::HistoryPlace place{(tree.root / "window-state/history.sqlite3").string()};
    const fs::path out = tree.root / "c/WOUT";
    SilentCopyUi ui;
    // Both into an empty folder, emptied outside the time measured: replacing files is stored on
    // the disk first, which would time the disk instead of the recording, and removing a
    // thousand files would be counted against whichever run comes second.
    const auto copy = [&](bool record) {
        vorpel::CopyOptions options;
        options.hash = record;
        const vorpel::CopyReport report =
            vorpel::copyFiles(files, tree.copyPrograms, "C:\\WOUT", ui, options);
        if (record) {
            const vorpel::TransferOrigin origin =
                vorpel::transferOrigin(files, "vorpel", "C:\\COPY.LST");
            if (auto failure = vorpel::recordTransfer(
                    place, vorpel::copyTransferRecord(origin, "C:\\WOUT", out.string(), report)))
                std::fprintf(stderr, "%s\n", failure->c_str());
        }
    };
    const Figures copyFigures =
        compare([&] { copy(true); }, [&] { copy(false); }, [&] { fs::remove_all(out); }, true);
    row("window copy 1,000 x 1 MiB, recorded", "the same not recorded", copyFigures, "<= 1.1");
    fs::remove_all(out);

    const std::string joinedHost = (tree.root / "c/WJOINED.NC").string();
    // The join window's way: the engine in place, with digests only when there is a history.
    struct QuietJoinUi : vorpel::JoinUi {
        bool replaceExisting(const std::string&) override { return true; }
        bool beforeFile(std::size_t, const std::string&) override { return true; }
        bool readEmptyTextAnyway(const std::string&) override { return false; }
    } joinUi;
    const auto join = [&](bool record) {
        const vorpel::JoinResult result = vorpel::joinFiles(
            files, tree.joinPrograms, "C:\\WJOINED.NC", vorpel::JoinWrite::InPlace, joinUi,
            record ? vorpel::JoinDigest::Sha256 : vorpel::JoinDigest::None);
        if (record) {
            const vorpel::TransferOrigin origin =
                vorpel::transferOrigin(files, "vorpel", "C:\\JOIN.LST");
            if (auto failure = vorpel::recordTransfer(
                    place,
                    vorpel::joinTransferRecord(origin, result.output, result.outputHost,
                                               result.sha256, result.files)))
                std::fprintf(stderr, "%s\n", failure->c_str());
        }
    };
    const Figures joinFigures =
        compare([&] { join(true); }, [&] { join(false); }, [&] { fs::remove(joinedHost); }, true);
    row("window join 200 x 2 MB, recorded", "the same not recorded", joinFigures, "<= 1.1");
    fs::remove(joinedHost);
}

struct ChildFigures {
    double seconds = 0;
    double peakMegabytes = 0;
};

// args run to its end, standard output to /dev/null: its time and its peak resident memory,
// counted by /usr/bin/time (a child started from this process directly would carry this
// process's own peak in its count: the kernel keeps the larger across the exec).
ChildFigures measureChild(const std::vector<std::string>& args, const fs::path& figuresPath)
{
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", figuresPath.string()};
    timed.insert(timed.end(), args.begin(), args.end());
    ChildFigures figures;
    const auto start = Clock::now();
    const int exitCode = runProcess(timed);
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (exitCode != 0)
        std::fprintf(stderr, "%s ended with exit code %d\n", args[0].c_str(), exitCode);
    std::ifstream kilobytes(figuresPath);
    double peak = 0;
    kilobytes >> peak;
    figures.peakMegabytes = peak / 1024.0;
    return figures;
}

// history --json over every file recorded, against sqlite3's own JSON of the same rows (each
// transfer's columns with each of its files', newest transfer first), three runs each.
void benchHistoryJson(Tree& tree, const std::string& database)
{
    const std::string rows =
        "SELECT t.id, t.time_ms, t.user, t.machine, t.command, t.invocation, t.list_program,"
        " t.list_host, t.list_sha256, t.destination_program, t.destination_host,"
        " t.destination_sha256, f.program_path, f.source_host, f.target_host, f.size,"
        " f.modified_ns, f.sha256 FROM transfers t LEFT JOIN transfer_files f"
        " ON f.transfer_id = t.id ORDER BY t.id DESC, f.position";
    std::vector<double> oursTimes, anchorTimes, oursPeaks, anchorPeaks;
    for (int round = 0; round <= kRounds; ++round) {
        ::sync();
        const ChildFigures ours = measureChild(
            {tree.batch, "history", "--json", "--settings", tree.settings}, tree.root / "figures");
        ::sync();
        const ChildFigures anchor =
            measureChild({"sqlite3", "-readonly", "-json", database, rows}, tree.root / "figures");
        std::printf("  run %d: history --json %.2f s, %.1f MB   sqlite3 -json %.2f s, %.1f MB\n",
                    round, ours.seconds, ours.peakMegabytes, anchor.seconds, anchor.peakMegabytes);
        if (round > 0) {
            oursTimes.push_back(ours.seconds);
            anchorTimes.push_back(anchor.seconds);
            oursPeaks.push_back(ours.peakMegabytes);
            anchorPeaks.push_back(anchor.peakMegabytes);
        }
    }
    row("vorpel-batch history --json, 1,000,000 files", "sqlite3 -json",
        {median(oursTimes), median(anchorTimes)}, "<= 1.0");
    const double peak = *std::max_element(oursPeaks.begin(), oursPeaks.end());
    std::printf("  %-40s %9.1f MB   %-28s %9.1f MB   (goal under 64 MB)\n",
                "history --json peak memory", peak, "sqlite3 -json", median(anchorPeaks));
    vorpel::bench::printTableRow("vorpel-batch history --json peak memory (anchor: the 64 MB goal)",
                                 vorpel::bench::figure(peak, "MB"), vorpel::bench::figure(64, "MB"),
                                 peak / 64, "< 1.0");
}

void benchHistoryLookup(Tree& tree)
{
    const vorpel::HistoryPlace place{(tree.root / "state/vorpel/history.sqlite3").string()};
    fs::remove_all(tree.root / "state");
    const auto filled = Clock::now();
    {
        vorpel::TransferHistory history(place);
        for (int t = 0; t < kHistoryTransfers; ++t) {
            vorpel::TransferRecord record;
            record.timeMs = 1'700'000'000'000 + t * 60'000LL;
            record.user = "ann";
            record.machine = "office";
            record.command = "copy";
            record.invocation = "vorpel";
            record.listProgram = "C:\\JOB" + std::to_string(t) + ".LST";
            record.listHost = "/nc/job" + std::to_string(t) + ".lst";
            record.destinationProgram = "D:\\M" + std::to_string(t % 10);
            record.destinationHost = "/m" + std::to_string(t % 10);
            for (int f = 0; f < kHistoryFilesEach; ++f) {
                const std::string name = "P" + std::to_string(t * kHistoryFilesEach + f) + ".NC";
                record.files.push_back(vorpel::RecordedFile{"C:\\NC\\" + name, "/nc/" + name,
                                                            record.destinationHost + "/" + name,
                                                            4096, 0, std::string(64, 'a')});
            }
            history.add(record);
        }
    }
    std::printf("  (history of %d files written in %.1f s)\n",
                kHistoryTransfers * kHistoryFilesEach,
                std::chrono::duration<double>(Clock::now() - filled).count());

    setenv("XDG_STATE_HOME", (tree.root / "state").c_str(), 1);
    std::vector<double> times;
    for (int round = 0; round <= 5; ++round) {
        const double t = vorpel::bench::secondsOf(
            [&] {
                runProcess(
                    {tree.batch, "history", "--file", "P500500.NC", "--settings", tree.settings});
            },
            vorpel::bench::SyncFirst::Yes);
        if (round > 0)
            times.push_back(t);
    }
    // The process's start counted too: the whole answer as a user waits for it.
    const Figures figures{median(times), 0.050};
    row("vorpel-batch history --file, 1,000,000 files", "the 50 ms goal", figures, "< 1.0");
    benchHistoryJson(tree, place.path);
    fs::remove_all(tree.root / "state");
}

} // namespace

// bench_history [batch|windows|history]: one part alone (history: the 1,000,000-file history's
// lookups and JSON); every part without an argument.
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    Tree tree;
    tree.root = fs::temp_directory_path() / ("vorpel-bench-history-" + std::to_string(::getpid()));
    tree.batch = VORPEL_BATCH_EXECUTABLE;
    fs::create_directories(tree.root / "c/SRC");
    fs::create_directories(tree.root / "c/JOIN");
    tree.settings = (tree.root / "bench.ini").string();
    writeFile(tree.settings, "[Drives]\r\nC=" + (tree.root / "c").string() + "\r\n");
    // The batch runs record in the benchmark's own history, not the user's.
    setenv("XDG_STATE_HOME", (tree.root / "batch-state").c_str(), 1);

    // The copy's and the join's files, for the parts that copy and join.
    const bool copies = only != "history";
    std::string copyList;
    for (int i = 0; copies && i < kCopyFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%04d.NC", i);
        writeFile(tree.root / "c/SRC" / name, programText(kCopyFileBytes, i));
        copyList += std::string("FILE=C:\\SRC\\") + name + "\r\n";
        tree.copySources.push_back((tree.root / "c/SRC" / name).string());
        tree.copyPrograms.push_back(std::string("C:\\SRC\\") + name);
    }
    writeFile(tree.root / "c/COPY.LST", copyList);
    std::string joinList;
    for (int i = 0; copies && i < kJoinFiles; ++i) {
        const std::string name = "P" + std::to_string(1000 + i) + ".NC";
        writeFile(tree.root / "c/JOIN" / name, programText(kJoinFileBytes, i));
        joinList += "FILE=C:\\JOIN\\" + name + "\r\n";
        tree.joinSources.push_back((tree.root / "c/JOIN" / name).string());
        tree.joinPrograms.push_back("C:\\JOIN\\" + name);
    }
    writeFile(tree.root / "c/JOIN.LST", joinList);

    if (only.empty() || only == "batch")
        benchBatch(tree);
    if (only.empty() || only == "windows")
        benchWindows(tree);
    if (only.empty() || only == "history")
        benchHistoryLookup(tree);
    fs::remove_all(tree.root);
    return 0;
}
