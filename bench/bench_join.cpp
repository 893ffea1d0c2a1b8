// The join against the system's cat: 200 files of 2 MB joined into one, with the scan's pauses
// off. Reports both times and their ratio (join / cat); the join should stay within 1.25x.
#include "BenchTable.h"
#include "BenchTiming.h"
#include "core/AppState.h"
#include "core/Pacing.h"
#include "forms/JoinWindow.h"
#include "forms/MainWindowPort.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/ScreenSaver.h"
#include "platform/Services.h"
#include "platform/ShellOpen.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace vorpel;
namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 2 * 1024 * 1024;

// Yes to the overwrite question of every run after the first, OK to the completion message.
class AnswerYes : public Dialogs {
public:
    DialogButton message(const MessageRequest& request) override
    {
        for (DialogButton button : request.buttons)
            if (button == DialogButton::Yes)
                return DialogButton::Yes;
        return DialogButton::Ok;
    }
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<QString> browseFolder(const FolderRequest&) override { return {}; }
    void about(QWidget*, const QString&, const QString&) override {}
};

class NoScreenSaver : public ScreenSaver {
public:
    void inhibit() override {}
    void uninhibit() override {}
};

class NoShell : public ShellOpen {
public:
    void openFile(const QString&) override {}
    void openAddress(const QString&) override {}
};

// Just enough of the main window for the join: its widget and the state.
class BenchMainWindow : public MainWindowPort {
public:
    QWidget& window() override { return widget_; }
    AppState& state() override { return state_; }
    const vorpel::LinkLines& shownLines() const override { return lines_; }
    int selectedLine() const override { return -1; }
    void selectLineQuietly(int) override {}
    void RememberWindowRect() override {}
    void LoadLinkFile(const std::string&) override {}
    std::string linkFileEditText() const override { return {}; }
    void setLinkFileEditText(const std::string&) override {}

private:
    QWidget widget_;
    AppState state_;
    vorpel::LinkLines lines_;
};

// NC-like text: short lines ended by CR LF, the last one cut to fit the size.
std::string makeProgramText(int seed)
{
    std::string text;
    text.reserve(kFileBytes);
    for (int line = 0; text.size() < kFileBytes; ++line)
        text += "N" + std::to_string(line) + " G01 X" + std::to_string((line * 37 + seed) % 1000)
            + ".125 Y-" + std::to_string((line * 11 + seed) % 500) + ".5 F1200\r\n";
    text.resize(kFileBytes - 2);
    if (text.back() == '\r') // a lone CR would be written as CR LF: the bytes would differ
        text.back() = ' ';
    text += "\r\n";
    return text;
}

struct Fixture {
    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "vorpel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        root = pattern;
        fs::create_directories(root / "NC");
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "P" + std::to_string(1000 + i) + ".NC";
            const fs::path host = root / "NC" / name;
            std::ofstream(host, std::ios::binary) << makeProgramText(i);
            hostInputs.push_back(host.string());
            foundFiles += "C:\\NC\\" + name + ";";
        }
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::vector<std::string> hostInputs;
    std::string foundFiles;
};

void catInto(const std::vector<std::string>& inputs, const std::string& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    std::string cat = "cat";
    argv.push_back(cat.data());
    std::vector<std::string> args = inputs;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "cat", &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start cat");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cat failed");
}

void BM_JoinAgainstCat(benchmark::State& state)
{
    Fixture fixture;
    PosixSystemCalls sys;
    FileNamespace files(DriveMap::defaults(fixture.root.string()), sys);
    AnswerYes dialogs;
    NoScreenSaver screenSaver;
    NoShell shell;
    Services services{dialogs,
                      files,
                      shell,
                      screenSaver,
                      ProgramLocation{(fixture.root / "vorpel").string()},
                      Pacing::none()};
    BenchMainWindow main;
    main.state().FoundFiles = fixture.foundFiles;
    TPlusForm plus(main, services);

    // Arg 0: both overwrite their output of the round before, the name already on top of the
    // history. Arg 1: both write a new file, and every join puts a new name into the history.
    const bool newNames = state.range(0) != 0;
    int round = 0;
    std::string joined;
    std::string catted;
    const auto nextOutputs = [&] {
        std::error_code ignored;
        if (newNames) {
            fs::remove(joined, ignored);
            fs::remove(catted, ignored);
        }
        const std::string suffix = newNames ? std::to_string(++round) : std::string();
        joined = (fixture.root / ("JOINED" + suffix + ".NC")).string();
        catted = (fixture.root / ("CATTED" + suffix + ".NC")).string();
    };
    const auto joinOnce = [&] {
        plus.show();
        plus.ComboBox1->setEditText(decodeCp932(files.toProgramPath(joined).value()));
        plus.Button1Click();
    };
    // Each command starts with nothing left to write to the disk from the other: one storing
    // its data must not slow the next one down.
    const auto settled = [](const std::function<void()>& work) {
        ::sync();
        return bench::secondsOf(work);
    };
    // One untimed round first. On a virtual machine the first writes into memory the system has
    // never used can cost ten times more than later ones: whichever of the two ran first would
    // pay for it.
    nextOutputs();
    joinOnce();
    catInto(fixture.hostInputs, catted);

    std::vector<double> joinTimes;
    std::vector<double> catTimes;
    for (auto _ : state) {
        nextOutputs();
        const double joinSeconds = settled(joinOnce);
        const double catSeconds = settled([&] { catInto(fixture.hostInputs, catted); });
        joinTimes.push_back(joinSeconds);
        catTimes.push_back(catSeconds);
        state.SetIterationTime(joinSeconds);
    }
    if (fs::file_size(joined) != fs::file_size(catted))
        state.SkipWithError("the join and cat wrote files of different sizes");
    // Medians: one round disturbed by the machine must not decide the figure.
    const double joinMedian = bench::median(joinTimes);
    const double catMedian = bench::median(catTimes);
    state.counters["join_s"] = joinMedian;
    state.counters["cat_s"] = catMedian;
    state.counters["ratio"] = joinMedian / catMedian;
    vorpel::bench::printTableRow(
        state.range(0) != 0 ? "join 200 x 2 MB into a new file (anchor: cat)"
                            : "join 200 x 2 MB over an old file (anchor: cat)",
        vorpel::bench::figure(joinMedian * 1000, "ms"),
        vorpel::bench::figure(catMedian * 1000, "ms"), joinMedian / catMedian, "<= 1.25 x cat");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles
                            * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_JoinAgainstCat)
    ->ArgName("new_names")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
