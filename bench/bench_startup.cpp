// Start to main window shown: Vorpel against a minimal Qt Widgets window, each started as a new
// process many times, under the offscreen platform unless QT_QPA_PLATFORM names another.
//   bench_startup            runs the comparison and prints the medians and the ratios
//   bench_startup vorpel     one start of the program, ended once its main window is shown
//   bench_startup minimal    one start of a bare QMainWindow, ended once shown
//   bench_startup form       one start of the main window's own controls and fonts with no
//                            program behind them, ended once shown: what Qt alone takes to
//                            show that window, the floor for the program's start
#include "BenchTable.h"
#include "app/FontConfigPreload.h"
#include "app/MainFormFonts.h"
#include "app/VorpelApp.h"
#include "platform/Fonts.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void quitSoon(QMainWindow&)
{
    QTimer::singleShot(0, qApp, &QApplication::quit);
}

int minimalWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    quitSoon(window);
    return QApplication::exec();
}

// The program's window as Qt alone builds it, with the font configuration read ahead as the
// program reads it.
int formAlone(int argc, char** argv)
{
    vorpel::FontConfigPreload fontConfig;
    QApplication app(argc, argv);
    vorpel::installFontSubstitutions();
    fontConfig.wait();
    QMainWindow window;
    Ui::TForm1 ui;
    ui.setupUi(&window);
    vorpel::applyMainFormFonts(window, ui);
    window.show();
    quitSoon(window);
    return QApplication::exec();
}

double runOnce(const char* self, const char* mode)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "vorpel") {
        char* programArgv[] = {argv[0], nullptr};
        return vorpel::runVorpel(1, programArgv, quitSoon);
    }
    if (mode == "minimal")
        return minimalWindow(argc, argv);
    if (mode == "form")
        return formAlone(argc, argv);

    // Each round starts the three in a new random order: a start pays part of the cleaning up
    // after the process before it, so a fixed order would favour one of them.
    constexpr int kRuns = 21;
    std::array<const char*, 3> modes{"vorpel", "form", "minimal"};
    std::array<std::vector<double>, 3> times;
    std::mt19937 shuffler(20261216);
    for (const char* each : modes)
        runOnce(argv[0], each); // warm the file cache for all three
    for (int i = 0; i < kRuns; ++i) {
        std::array<std::size_t, 3> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), shuffler);
        for (std::size_t which : order)
            times[which].push_back(runOnce(argv[0], modes[which]));
    }
    const double programMs = median(times[0]);
    const double formMs = median(times[1]);
    const double minimalMs = median(times[2]);
    std::printf("start to main window shown (median of %d): vorpel %.1f ms, its controls alone "
                "%.1f ms, minimal Qt window %.1f ms; ratios %.2f and %.2f\n",
                kRuns, programMs, formMs, minimalMs, programMs / minimalMs, formMs / minimalMs);
    vorpel::bench::msRow("start to main window shown (anchor: bare QMainWindow)", programMs,
                         minimalMs, "<= 1.2 x");
    vorpel::bench::msRow("  its controls and fonts alone, no program (Qt's floor)", formMs,
                         minimalMs, "reference");
    return 0;
}
