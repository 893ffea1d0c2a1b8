// A link file holding one line of 10 MB among short ones, against the same list with that line
// as short as the others, in the same run: loading and showing it, a repaint of the list
// scrolled into the long line, a click on it (Label1), and the list editor on it: opening it,
// a repaint and a typed key in the middle of the long line, and saving it.
#include "BenchServices.h"
#include "BenchTable.h"
#include "app/ProgramWindows.h"
#include "forms/ListEditor.h"
#include "platform/Fonts.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The best of a few repaints of widget, in ms.
double bestRepaint(QWidget& widget)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        widget.repaint();
        best = std::min(best, msSince(start));
    }
    return best;
}

struct Figures {
    double load = 0;
    double repaint = 0;
    double click = 0;
    double editor = 0;
    double editorRepaint = 0;
    double editorKey = 0;
    double editorSave = 0;
};

void writeList(const fs::path& path, std::size_t longLength)
{
    std::ofstream out(path, std::ios::binary);
    out << "FILE=C:\\NC\\A.NC ;first\r\n";
    out << "FILE=C:\\NC\\" << std::string(longLength, 'B') << ".NC ;long\r\n";
    for (int i = 0; i < 50; ++i)
        out << "FILE=C:\\NC\\O" << (1000 + i) << ".NC ;part " << i << "\r\n";
}

Figures measure(vorpel::Services& services, const char* programPath)
{
    vorpel::ProgramWindows program(services, {});
    vorpel::TForm1& form = program.Form1;
    form.show();
    QApplication::processEvents();
    Figures figures;

    auto start = Clock::now();
    form.LoadLinkFile(programPath);
    form.ui().ListBox1->viewport()->repaint();
    figures.load = msSince(start);

    // Scrolled to the middle of the long line, then repainted; the best of a few.
    QListView& list = *form.ui().ListBox1;
    QScrollBar& bar = *list.horizontalScrollBar();
    bar.setValue(bar.maximum() / 3);
    figures.repaint = bestRepaint(*list.viewport());

    start = Clock::now();
    list.setCurrentIndex(list.model()->index(1, 0)); // the user's selection raises the click
    form.ListBox1Click();
    QApplication::processEvents();
    figures.click = msSince(start);

    start = Clock::now();
    form.setLinkFileEditText(programPath);
    if (!vorpel::prepareListEditor(form, services, *program.Form3))
        return figures;
    vorpel::TForm3& editor = *program.Form3;
    editor.show();
    QApplication::processEvents();
    figures.editor = msSince(start);

    // The caret in the middle of the middle row (a row of the long line), shown; then the
    // best of a few repaints, a key typed there and drawn, and the save (written and reloaded).
    QPlainTextEdit& text = *editor.RichEdit1;
    const QTextBlock middle = text.document()->findBlockByNumber(text.blockCount() / 2);
    QTextCursor caret(middle);
    caret.setPosition(middle.position() + middle.length() / 2);
    text.setTextCursor(caret);
    text.ensureCursorVisible();
    QApplication::processEvents();
    figures.editorRepaint = bestRepaint(*text.viewport());
    start = Clock::now();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    QApplication::sendEvent(&text, &key);
    text.viewport()->repaint();
    figures.editorKey = msSince(start);
    start = Clock::now();
    editor.BitBtn3Click();
    QApplication::processEvents();
    figures.editorSave = msSince(start);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    vorpel::installFontSubstitutions();
    const fs::path folder =
        fs::temp_directory_path() / ("vorpel-bench-long-" + std::to_string(getpid()));
    fs::create_directories(folder);
    writeList(folder / "long.lst", 10u << 20);
    writeList(folder / "short.lst", 8);

    vorpel::PosixSystemCalls system;
    vorpel::FileNamespace files(vorpel::DriveMap::defaults(folder.string()), system);
    vorpel::bench::BenchServices bench(system, files, folder);
    vorpel::Services& services = bench.services;

    const Figures anchor = measure(services, "C:\\SHORT.LST");
    const Figures ours = measure(services, "C:\\LONG.LST");
    fs::remove_all(folder);

    std::printf("a 10 MB line against a short one: load %.1f / %.1f ms, repaint %.1f / %.1f ms, "
                "click %.1f / %.1f ms, editor %.1f / %.1f ms, editor repaint %.1f / %.1f ms, "
                "editor key %.1f / %.1f ms, editor save %.1f / %.1f ms\n",
                ours.load, anchor.load, ours.repaint, anchor.repaint, ours.click, anchor.click,
                ours.editor, anchor.editor, ours.editorRepaint, anchor.editorRepaint,
                ours.editorKey, anchor.editorKey, ours.editorSave, anchor.editorSave);
    vorpel::bench::msRow("10 MB line: load and show (anchor: short line)", ours.load, anchor.load,
                         "like a short line");
    vorpel::bench::msRow("10 MB line: repaint (anchor: short line)", ours.repaint, anchor.repaint,
                         "< 50 ms");
    vorpel::bench::msRow("10 MB line: click (anchor: short line)", ours.click, anchor.click,
                         "< 100 ms");
    vorpel::bench::msRow("10 MB line: open the editor (anchor: short line)", ours.editor,
                         anchor.editor, "< 2000 ms");
    vorpel::bench::msRow("10 MB line: editor repaint in the line (anchor: short line)",
                         ours.editorRepaint, anchor.editorRepaint, "< 50 ms");
    vorpel::bench::msRow("10 MB line: editor key typed in the line (anchor: short line)",
                         ours.editorKey, anchor.editorKey, "< 100 ms");
    vorpel::bench::msRow("10 MB line: editor save and reload (anchor: short line)", ours.editorSave,
                         anchor.editorSave, "");
    return 0;
}
