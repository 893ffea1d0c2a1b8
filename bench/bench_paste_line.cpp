// A line of 1,000,000 characters pasted into the list editor and a key typed inside it, against
// the same line loaded with its list in the same run (the editor opened on a list that holds
// it, and a key typed inside that): a pasted line is cut into rows as a loaded one is, so both
// should cost alike.
#include "BenchServices.h"
#include "BenchTable.h"
#include "app/ProgramWindows.h"
#include "forms/ListEditor.h"
#include "platform/Fonts.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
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

constexpr std::size_t kLineLength = 1000000;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The long line: a path of kLineLength characters in all (a comment fills it up).
std::string longLine()
{
    std::string line = "FILE=C:\\NC\\LONG.NC ;";
    line.resize(kLineLength, 'B');
    return line;
}

struct Figures {
    double put = 0; // the paste, or the editor's opening on the list that holds the line
    double key = 0; // a key typed in the middle of the line, drawn
};

// A key typed in the middle of the block in the middle of the text, drawn.
double typeInTheMiddle(QPlainTextEdit& text)
{
    const QTextBlock middle = text.document()->findBlockByNumber(text.blockCount() / 2);
    QTextCursor caret(middle);
    caret.setPosition(middle.position() + middle.length() / 2);
    text.setTextCursor(caret);
    text.ensureCursorVisible();
    QApplication::processEvents();
    const auto start = Clock::now();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    QApplication::sendEvent(&text, &key);
    text.viewport()->repaint();
    return msSince(start);
}

// The editor opened on programPath; when paste, the long line is then pasted at the end of the
// text, on a line of its own.
Figures measure(vorpel::Services& services, const char* programPath, bool paste)
{
    vorpel::ProgramWindows program(services, {});
    vorpel::TForm1& form = program.Form1;
    form.show();
    QApplication::processEvents();
    Figures figures;

    auto start = Clock::now();
    form.setLinkFileEditText(programPath);
    if (!vorpel::prepareListEditor(form, services, *program.Form3))
        return figures;
    vorpel::TForm3& editor = *program.Form3;
    editor.show();
    QApplication::processEvents();
    QPlainTextEdit& text = *editor.RichEdit1;
    if (paste) {
        QTextCursor end = text.textCursor();
        end.movePosition(QTextCursor::End);
        text.setTextCursor(end);
        QGuiApplication::clipboard()->setText(QString::fromStdString(longLine()));
        QApplication::processEvents();
        start = Clock::now();
        editor.EditPasteExecute();
        text.viewport()->repaint();
    }
    figures.put = msSince(start);
    figures.key = typeInTheMiddle(text);
    editor.close();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    vorpel::installFontSubstitutions();
    const fs::path folder =
        fs::temp_directory_path() / ("vorpel-bench-paste-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        std::ofstream shortList(folder / "short.lst", std::ios::binary);
        shortList << "FILE=C:\\NC\\A.NC ;first\r\n";
        std::ofstream longList(folder / "long.lst", std::ios::binary);
        longList << "FILE=C:\\NC\\A.NC ;first\r\n" << longLine() << "\r\n";
    }

    vorpel::PosixSystemCalls system;
    vorpel::FileNamespace files(vorpel::DriveMap::defaults(folder.string()), system);
    vorpel::bench::BenchServices bench(system, files, folder);
    vorpel::Services& services = bench.services;

    const Figures anchor = measure(services, "C:\\LONG.LST", false);
    const Figures ours = measure(services, "C:\\SHORT.LST", true);
    fs::remove_all(folder);

    std::printf("a 1,000,000-character line pasted against loaded: put in %.1f / %.1f ms, "
                "key typed inside %.1f / %.1f ms\n",
                ours.put, anchor.put, ours.key, anchor.key);
    vorpel::bench::msRow("1M-char line pasted into the editor (anchor: loaded)", ours.put,
                         anchor.put, "< 1000 ms");
    vorpel::bench::msRow("1M-char line: key typed in the pasted line (anchor: loaded)", ours.key,
                         anchor.key, "< 50 ms");
    return 0;
}
