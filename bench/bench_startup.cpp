// Start to main window shown: Vorpel against a minimal Qt Widgets window, each started as a new
// process many times in turn, under the offscreen platform.
//   bench_startup            runs the comparison and prints both medians and the ratio
//   bench_startup vorpel     one start of the program, ended once its main window is shown
//   bench_startup minimal    one start of a bare QMainWindow, ended once shown
#include "BenchTable.h"
#include "app/VorpelApp.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    if (argc > 1 && std::string(argv[1]) == "vorpel") {
        char* programArgv[] = {argv[0], nullptr};
        return vorpel::runVorpel(1, programArgv, quitSoon);
    }
    if (argc > 1 && std::string(argv[1]) == "minimal")
        return minimalWindow(argc, argv);

    constexpr int kRuns = 15;
    std::vector<double> program;
    std::vector<double> minimal;
    runOnce(argv[0], "vorpel"); // warm the file cache for both
    runOnce(argv[0], "minimal");
    for (int i = 0; i < kRuns; ++i) {
        program.push_back(runOnce(argv[0], "vorpel"));
        minimal.push_back(runOnce(argv[0], "minimal"));
    }
    const double programMs = median(program);
    const double minimalMs = median(minimal);
    std::printf(
        "start to main window shown (median of %d): vorpel %.1f ms, minimal Qt window %.1f ms, "
        "ratio %.2f\n",
        kRuns, programMs, minimalMs, programMs / minimalMs);
    vorpel::bench::printTableRow("start to main window shown (anchor: bare QMainWindow)",
                                 vorpel::bench::figure(programMs, "ms"),
                                 vorpel::bench::figure(minimalMs, "ms"), programMs / minimalMs,
                                 "<= 1.2 x");
    return 0;
}
