// Loading and showing a 100,000-line link list (a TAB in every tenth line) in the main window,
// against a plain QStringListModel + QListView showing the same lines, in the same run.
#include "BenchServices.h"
#include "BenchTable.h"
#include "BenchTiming.h"
#include "app/ProgramWindows.h"
#include "core/LinkText.h"
#include "platform/Codec.h"
#include "platform/Fonts.h"
#include "system/DriveMap.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    // A double count of milliseconds keeps the fraction: 1,500,000 ns comes back as 1.5, not 1.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::filesystem::path writeList(const std::filesystem::path& folder, int lines)
{
    const auto path = folder / "big.lst";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i) {
        if (i % 10 == 0)
            out << "FILE=C:\\NC\\PART" << i << ".NC\t;\tcomment " << i << "\r\n";
        else
            out << "FILE=C:\\NC\\SUB\\O" << (1000 + i % 9000) << ".NC ;part " << i << "\r\n";
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. The 0 keeps
    // a platform already set in the environment, so the benchmark can also be run on a real
    // display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    vorpel::installFontSubstitutions(); // as the program does at start
    const auto folder = std::filesystem::temp_directory_path() / "vorpel-bench-load";
    std::filesystem::create_directories(folder);
    const auto listPath = writeList(folder, 100000);

    vorpel::PosixSystemCalls system;
    vorpel::FileNamespace files(vorpel::DriveMap::defaults(folder.string()), system);
    vorpel::bench::BenchServices bench(system, files, folder);
    vorpel::Services& services = bench.services;
    vorpel::ProgramWindows program(services, {});
    program.Form1.show();

    constexpr int kRuns = 9;
    std::vector<double> ours;
    std::vector<double> plain;
    QListView plainView;
    QStringListModel plainModel;
    // The view takes one row's size for every row instead of measuring 100,000 of them, which
    // keeps the anchor a fast one.
    plainView.setUniformItemSizes(true);
    plainView.setModel(&plainModel);
    plainView.resize(629, 300);
    // Shown before the first run, like the main window, so that neither side's time includes
    // opening its window.
    plainView.show();
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        program.Form1.LoadLinkFile("C:\\BIG.LST");
        // Runs the layout and paint events still queued. Left out, that work would escape this
        // figure and fall into the anchor's time below.
        QApplication::processEvents();
        ours.push_back(msSince(start));

        // The anchor also reads, splits and decodes the file within its time, so that both sides
        // start from the bytes on disk.
        start = Clock::now();
        const std::string bytes = vorpel::readProgramFile(files, "C:\\BIG.LST");
        QStringList lines;
        for (const std::string& raw : vorpel::splitLines(bytes))
            lines << vorpel::decodeCp932(vorpel::shownLine(raw));
        plainModel.setStringList(lines);
        // Setting the list resets the model, which clears the view's current row, so each run
        // selects the first one again.
        plainView.setCurrentIndex(plainModel.index(0));
        QApplication::processEvents();
        plain.push_back(msSince(start));
    }
    const double oursMs = vorpel::bench::median(ours);
    const double plainMs = vorpel::bench::median(plain);
    std::printf(
        "load and show 100,000 lines (median of %d): vorpel %.1f ms, QStringListModel %.1f ms, "
        "ratio %.2f\n",
        kRuns, oursMs, plainMs, oursMs / plainMs);
    // A ratio under 1 means the main window was faster: 80 ms against 100 ms gives 0.80.
    vorpel::bench::printTableRow("load and show 100,000 lines (anchor: QStringListModel)",
                                 vorpel::bench::figure(oursMs, "ms"),
                                 vorpel::bench::figure(plainMs, "ms"), oursMs / plainMs, "<= 1 x");
    std::filesystem::remove_all(folder);
    return 0;
}
