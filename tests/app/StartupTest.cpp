// Start-up, the settings file and the command line, through the whole program.
#include "tests/app/AppHarness.h"

#include "forms/CopyWindow.h"
#include "forms/JoinWindow.h"
#include "forms/ListEditor.h"
#include "forms/ScanWindow.h"
#include "forms/UserTypesWindow.h"
#include "platform/Codec.h"
#include "platform/InstanceGuard.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ui_MainForm.h"

namespace vorpel::test {
namespace {

// A text of the program's own, in code page 932.
std::string cp(const char* utf8)
{
    return utf8ToCp932(utf8).value();
}

const std::string kUser1Default = "\xD5\xB0\xBB\xDE"
                                  "1"; // ﾕｰｻﾞ1
const std::string kUser2Default = "\xD5\xB0\xBB\xDE"
                                  "2"; // ﾕｰｻﾞ2

TEST(Startup, withoutSettingsFile_usesDefaults)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vorpel Ver1.03"));
    EXPECT_EQ(form.frameGeometry(), QRect(10, 10, 640, 540));
    EXPECT_EQ(form.state().DirPath, "C:\\");
    EXPECT_EQ(form.state().CopyPath, "C:\\");
    EXPECT_EQ(form.state().Mask_No, 1);
    EXPECT_EQ(form.state().User1_Name, kUser1Default);
    EXPECT_EQ(form.state().User1_Mask, "*.*");
    EXPECT_EQ(form.state().User2_Name, kUser2Default);
    EXPECT_EQ(form.state().User2_Mask, "*.*");
    EXPECT_EQ(form.state().VersionText, "1.03");
    EXPECT_TRUE(form.label1Text().isEmpty());
    EXPECT_TRUE(form.shownLines().empty());
    form.show();
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_FALSE(form.recentAction(slot)->isVisible()) << slot;
    EXPECT_TRUE(form.acceptDrops());
    EXPECT_TRUE(harness.dialogs.messages.empty());
}

// A settings file larger than any real one is not read: the user is told so as the settings
// are read (before the caption is set, so before the window appears), the program starts with
// the defaults, and at close the file is not replaced by them.
TEST(Startup, settingsFileOverTheBound_isRefusedWithTheSizeMessageAndKeptAtClose)
{
    AppHarness harness;
    const std::string head = "[Main]\r\nDirPath=D:\\NC\r\n";
    harness.tree.write("bin/vorpel.INI", head);
    const auto settingsFile = harness.tree.root() / "bin/vorpel.INI";
    std::filesystem::resize_file(settingsFile, (16ull << 20) + 1);
    // The caption the main window had when the message came: FormCreate sets "Vorpel Ver1.03"
    // only after reading the settings.
    std::optional<QString> captionWhenAsked;
    harness.dialogs.onMessage = [&](const MessageRequest& request) {
        if (!captionWhenAsked && request.owner)
            captionWhenAsked = request.owner->windowTitle();
    };
    harness.dialogs.expectMessage(DialogButton::Ok);
    TForm1& form = harness.start().Form1;

    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    const MessageRequest& refused = harness.dialogs.messages[0];
    EXPECT_EQ(refused.kind, MessageKind::ErrorBox);
    EXPECT_EQ(refused.icon, MessageIcon::Error);
    EXPECT_EQ(refused.text,
              QStringLiteral("ファイル ") + QString::fromStdString(harness.settingsPath())
                  + QStringLiteral(" は大きすぎて開けません（16 MB まで）"));
    EXPECT_EQ(refused.owner, &form);
    ASSERT_TRUE(captionWhenAsked.has_value());
    EXPECT_FALSE(captionWhenAsked->contains(QStringLiteral("Ver")))
        << captionWhenAsked->toStdString();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vorpel Ver1.03"));
    EXPECT_EQ(form.state().DirPath, "C:\\");
    EXPECT_EQ(form.frameGeometry(), QRect(10, 10, 640, 540));

    // The close writes the settings; the file it could not read is not replaced blindly.
    harness.dialogs.expectMessage(DialogButton::Ok);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(harness.dialogs.messages.size(), 2u);
    EXPECT_EQ(harness.dialogs.messages[1].kind, MessageKind::ErrorBox);
    EXPECT_TRUE(
        harness.dialogs.messages[1].text.endsWith(QStringLiteral("vorpel.INI に書き込めません")))
        << harness.dialogs.messages[1].text.toStdString();
    EXPECT_EQ(std::filesystem::file_size(settingsFile), (16ull << 20) + 1);
    EXPECT_EQ(harness.tree.read("bin/vorpel.INI").substr(0, head.size()), head);
}

// Only the size is worth a word: a settings file that is missing or cannot be read means the
// defaults without any message, and one of exactly the bound is read like any other.
TEST(Startup, settingsFileMissingUnreadableOrAtTheBound_startsWithoutAMessage)
{
    struct Case {
        const char* name;
        std::function<void(AppHarness&)> prepare;
        const char* expectedDirPath;
    };
    const std::string settings = "[Main]\r\nDirPath=D:\\NC\r\n";
    const std::vector<Case> cases = {
        {"missing", [](AppHarness&) {}, "C:\\"},
        {"unreadable",
         [&](AppHarness& harness) {
             harness.tree.write("bin/vorpel.INI", settings);
             harness.system.refusedOpens.insert(harness.settingsPath());
         },
         "C:\\"},
        {"a folder", [](AppHarness& harness) { harness.tree.mkdir("bin/vorpel.INI"); }, "C:\\"},
        {"exactly 16 MB",
         [&](AppHarness& harness) {
             // A comment line fills the file up to the bound after the one real key.
             std::string bytes = settings + ";";
             bytes.resize((16ull << 20) - 2, 'x');
             bytes += "\r\n";
             harness.tree.write("bin/vorpel.INI", bytes);
         },
         "D:\\NC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness harness;
        c.prepare(harness);
        TForm1& form = harness.start().Form1;
        EXPECT_EQ(form.state().DirPath, c.expectedDirPath);
        EXPECT_TRUE(harness.dialogs.messages.empty())
            << harness.dialogs.messageTexts().join(';').toStdString();
    }
}

// The program makes its five secondary windows when a command first needs one, in their order,
// once; the main window does not wait for them.
TEST(Startup, secondaryWindowsMadeOnFirstUse_comeInTheirOrderOnce)
{
    AppHarness harness;
    ProgramWindows program(*harness.services, {}, SecondaryWindows::OnFirstUse);
    EXPECT_EQ(program.Form2, nullptr);
    EXPECT_EQ(program.PlusForm, nullptr);

    harness.dialogs.expectMessage(DialogButton::Ok); // empty list: nothing to copy
    program.Form1.BitBtn4Click();
    ASSERT_NE(program.Form2, nullptr);
    const QList<QObject*> children = program.Form1.children();
    const std::vector<QObject*> made = {program.Form2, program.User, program.Form3, program.Form4,
                                        program.PlusForm};
    std::vector<qsizetype> places;
    for (QObject* window : made)
        places.push_back(children.indexOf(window));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
    EXPECT_GE(places.front(), 0);

    TForm2* const first = program.Form2;
    harness.dialogs.expectMessage(DialogButton::Ok);
    program.Form1.BitBtn2Click();
    EXPECT_EQ(program.Form2, first);
    EXPECT_EQ(harness.dialogs.messageTexts(),
              (QStringList{QStringLiteral("ファイルをコピー出来ません。"),
                           QStringLiteral("ファイルを結合出来ません。")}));
}

TEST(Startup, filterText_isBuiltFromTheUserTypes)
{
    AppHarness harness;
    harness.tree.write("bin/vorpel.INI", "[Setting]\r\nUser1_Name=NC\r\nUser1_Mask=*.NC\r\n");
    TForm1& form = harness.start().Form1;
    EXPECT_EQ(form.state().FilterText,
              cp("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|テキスト(*.txt)|*.TXT|NC(*.NC)|*.NC|"
                 "ﾕｰｻﾞ2(*.*)|*.*|すべて表示(*.*)|*.*|拡張子無し    |"));
}

TEST(Startup, settingsValues_areTakenAsIntegersOrDefaults)
{
    AppHarness harness;
    harness.tree.write("bin/vorpel.INI",
                       "[main]\r\nLeft=abc\r\nTop=$20\r\nWidth=0x2BC\r\nHeight=600\r\n"
                       "DirPath=\r\n[Setting]\r\nMask_No=3\r\n");
    TForm1& form = harness.start().Form1;
    EXPECT_EQ(form.frameGeometry(), QRect(10, 32, 700, 600));
    EXPECT_EQ(form.state().DirPath, ""); // present but empty: not the default
    EXPECT_EQ(form.state().Mask_No, 3);
}

// A stored place that would leave the title bar off the screen (as a desktop that does not tell
// windows' places once wrote) opens the window on the screen, the nearest edge kept.
TEST(Startup, storedPlaceOffTheScreen_opensTheWindowOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* place;
        QPoint shown;
    };
    const Case cases[] = {
        {"Left=-3\r\nTop=-30\r\n", screen.topLeft()},
        // moved whole onto the screen
        {"Left=200\r\nTop=-30\r\n", QPoint(std::min(200, screen.right() + 1 - 640), screen.top())},
        {"Left=50000\r\nTop=20\r\n", QPoint(screen.right() + 1 - 640, screen.top() + 20)},
        {"Left=-3\r\nTop=10\r\n", QPoint(-3, 10)}, // the title bar is on the screen: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        AppHarness harness;
        harness.tree.write("bin/vorpel.INI", std::string("[Main]\r\n") + c.place);
        TForm1& form = harness.start().Form1;
        form.show();
        EXPECT_EQ(form.frameGeometry().topLeft(), c.shown);
        EXPECT_TRUE(form.close());
        const std::string written = harness.tree.read("bin/vorpel.INI");
        EXPECT_NE(written.find("Top=" + std::to_string(c.shown.y()) + "\r\n"), std::string::npos)
            << written;
    }
}

TEST(Startup, closing_writesEverySettingAndKeepsOtherSections)
{
    AppHarness harness;
    QRect outer;
    harness.tree.write("bin/vorpel.INI",
                       "; shop settings\r\n[Drives]\r\nD=/srv/nc\r\n[Main]\r\nLeft=50\r\n");
    {
        TForm1& form = harness.start().Form1;
        form.show();
        form.move(120, 130);
        form.resize(700, 600);
        form.state().DirPath = "C:\\NC";
        form.state().CopyPath = "C:\\OUT";
        form.state().RecentFiles = {"C:\\A.LST", "", "C:\\B.LST", "", ""};
        form.state().Mask_No = 4;
        form.state().User2_Mask = "*.NC1";
        outer = form.frameGeometry(); // the settings keep the outer position and size
        EXPECT_TRUE(form.close());
    }
    const std::string written = harness.tree.read("bin/vorpel.INI");
    EXPECT_NE(written.find("[Drives]"), std::string::npos);
    EXPECT_NE(written.find("D=/srv/nc"), std::string::npos);
    EXPECT_NE(written.find("; shop settings"), std::string::npos);
    for (const std::string& key :
         {"Left=" + std::to_string(outer.left()), "Top=" + std::to_string(outer.top()),
          "Width=" + std::to_string(outer.width()), "Height=" + std::to_string(outer.height())})
        EXPECT_NE(written.find(key + "\r\n"), std::string::npos) << key;
    for (const char* key : {"DirPath=C:\\NC", "CopyPath=C:\\OUT", "File1=C:\\A.LST", "File2=\r\n",
                            "File3=C:\\B.LST", "File4=\r\n", "File5=\r\n", "Mask_No=4",
                            "User1_Name=", "User1_Mask=*.*", "User2_Name=", "User2_Mask=*.NC1"})
        EXPECT_NE(written.find(key), std::string::npos) << key;

    TForm1& again = harness.start().Form1;
    EXPECT_EQ(again.frameGeometry(), outer);
    EXPECT_EQ(again.state().DirPath, "C:\\NC");
    EXPECT_EQ(again.state().CopyPath, "C:\\OUT");
    EXPECT_EQ(again.state().RecentFiles[2], "C:\\B.LST");
    EXPECT_EQ(again.state().Mask_No, 4);
    EXPECT_EQ(again.state().User2_Mask, "*.NC1");
}

// The stored size is the outer one, frame included once: showing the window and closing it
// leaves it as it was, the default size (the minimum) included, even when the close comes
// before any move or resize.
TEST(Startup, showingAndClosing_keepTheStoredOuterSize)
{
    for (const QSize size : {QSize(640, 540), QSize(900, 700)}) {
        SCOPED_TRACE(size.width());
        AppHarness harness;
        const std::string width = "Width=" + std::to_string(size.width()) + "\r\n";
        const std::string height = "Height=" + std::to_string(size.height()) + "\r\n";
        harness.tree.write("bin/vorpel.INI", "[Main]\r\nTop=10\r\nLeft=10\r\n" + width + height);
        TForm1& form = harness.start().Form1;
        form.show();
        EXPECT_EQ(form.frameGeometry().size(), size);
        EXPECT_TRUE(form.close());
        const std::string written = harness.tree.read("bin/vorpel.INI");
        EXPECT_NE(written.find(width), std::string::npos) << written;
        EXPECT_NE(written.find(height), std::string::npos) << written;
    }
}

// A close that changed no setting leaves the settings file as it is: the same file, nothing
// waited for on the disk. A changed setting replaces it, and a file that cannot be written gets
// its message at every close, changed or not.
TEST(Startup, closingWithUnchangedSettings_leavesTheFileAsItIs)
{
    AppHarness harness;
    const auto inode = [&harness] {
        struct stat status {};
        EXPECT_EQ(::stat(harness.settingsPath().c_str(), &status), 0);
        return status.st_ino;
    };
    EXPECT_TRUE(harness.start().Form1.close()); // no file yet: written
    const std::string written = harness.tree.read("bin/vorpel.INI");
    const ino_t first = inode();
    const int syncs = harness.system.syncCalls;

    EXPECT_TRUE(harness.start().Form1.close());
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(harness.system.syncCalls, syncs);
    EXPECT_EQ(harness.tree.read("bin/vorpel.INI"), written);

    TForm1& changed = harness.start().Form1;
    changed.state().CopyPath = "C:\\OUT";
    EXPECT_TRUE(changed.close());
    EXPECT_NE(inode(), first);
    EXPECT_NE(harness.tree.read("bin/vorpel.INI").find("CopyPath=C:\\OUT\r\n"), std::string::npos);
    EXPECT_TRUE(harness.dialogs.messages.empty());

    const std::string unchanged = harness.tree.read("bin/vorpel.INI");
    std::filesystem::permissions(harness.settingsPath(), std::filesystem::perms::owner_read);
    harness.dialogs.expectMessage(DialogButton::Ok);
    EXPECT_TRUE(harness.start().Form1.close());
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        harness.dialogs.messages[0].text.endsWith(QStringLiteral("vorpel.INI に書き込めません")))
        << harness.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(harness.tree.read("bin/vorpel.INI"), unchanged);
}

TEST(Startup, settingsThatCannotBeWritten_showTheErrorAndKeepTheOldFile)
{
    AppHarness harness;
    harness.tree.write("bin/vorpel.INI", "[Main]\r\nLeft=50\r\n");
    TForm1& form = harness.start().Form1;
    // The settings file can no longer be opened: it is not replaced blindly.
    harness.system.refusedOpens.insert(harness.settingsPath());
    harness.dialogs.expectMessage(DialogButton::Ok);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_EQ(harness.dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_TRUE(harness.dialogs.messages[0].text.endsWith(QStringLiteral(" に書き込めません")))
        << harness.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(harness.dialogs.messages[0].text.contains(QStringLiteral("vorpel.INI")));
    EXPECT_EQ(harness.tree.read("bin/vorpel.INI"), "[Main]\r\nLeft=50\r\n");
}

TEST(Startup, readOnlySettingsFile_isNotReplacedEvenByRoot)
{
    AppHarness harness;
    harness.tree.write("bin/vorpel.INI", "[Main]\r\nLeft=50\r\n");
    std::filesystem::permissions(harness.settingsPath(), std::filesystem::perms::owner_read);
    TForm1& form = harness.start().Form1;
    harness.dialogs.expectMessage(DialogButton::Ok);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        harness.dialogs.messages[0].text.endsWith(QStringLiteral("vorpel.INI に書き込めません")))
        << harness.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(harness.tree.read("bin/vorpel.INI"), "[Main]\r\nLeft=50\r\n");
}

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    const char* expectedEdit;
    std::size_t expectedLines;
};

TEST(Startup, commandLine_loadsTheFirstArgumentWithABackslash)
{
    AppHarness harness;
    harness.tree.write("c/nc/a.lst", "FILE=C:\\NC\\A.NC\r\n");
    const QString hostPath = QString::fromStdString(harness.hostPath("c/nc/a.lst"));
    const CommandLineCase cases[] = {
        {"second argument names the file", {"job.lst", "C:\\nc\\a.lst"}, "C:\\nc\\a.lst", 1},
        {"bare file name loads nothing", {"a.lst"}, "", 0},
        {"host path becomes a program path", {hostPath}, "C:\\nc\\a.lst", 1},
        {"missing file shows its path only", {"C:\\nc\\none.lst"}, "C:\\nc\\none.lst", 0},
        {"only the first backslash argument",
         {"C:\\nc\\none.lst", "C:\\nc\\a.lst"},
         "C:\\nc\\none.lst",
         0},
        {"no arguments", {}, "", 0},
    };
    for (const auto& c : cases) {
        TForm1& form = harness.start(c.arguments).Form1;
        EXPECT_EQ(form.linkFileEditText(), c.expectedEdit) << c.name;
        EXPECT_EQ(form.shownLines().size(), c.expectedLines) << c.name;
        EXPECT_EQ(form.state().LinkFile, "") << c.name;
    }
}

TEST(Startup, secondInstanceUnderTheSameName_endsAtOnceWithExitCodeZero)
{
    TempTree tree;
    const std::string lockFolder = tree.mkdir("run").string();
    const auto first = InstanceGuard::acquire("vorpel", lockFolder);
    ASSERT_TRUE(first);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(lockFolder));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VORPEL_EXECUTABLE), {QStringLiteral("C:\\a.lst")});
    ASSERT_TRUE(second.waitForFinished(60000)) << "the second instance kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
}

// Whether the process has a handler of its own for the signal (the kernel's caught-signals
// mask), so that the test sends it only once the program can catch it.
bool catches(qint64 pid, int signalNumber)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signalNumber - 1)) & 1u;
        }
    }
    return false;
}

// A copy of the program in a tree of its own (it keeps its settings beside itself), started with
// arguments, sent a signal once it can catch it, and waited for.
class SignalledProgram {
public:
    SignalledProgram()
    {
        tree.write("home/nc/a.lst", "FILE=C:\\NC\\A.NC\r\n");
        program = tree.mkdir("bin") / "vorpel";
        std::filesystem::copy_file(VORPEL_EXECUTABLE, program);
    }

    // False when the program did not end after the signal.
    bool run(const QStringList& arguments, int signalNumber)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(tree.mkdir("run").string()));
        environment.insert("HOME", QString::fromStdString((tree.root() / "home").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(program.string()), arguments);
        if (!process.waitForStarted(60000))
            return false;
        // Waits for the handler only; a signal caught before the window is up waits for it.
        const QDeadlineTimer guard(60000);
        while (!catches(process.processId(), signalNumber) && !process.waitForFinished(0)
               && !guard.hasExpired())
            QThread::yieldCurrentThread();
        if (process.state() != QProcess::Running) {
            ADD_FAILURE() << "the program ended by itself";
            return false;
        }
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        return process.waitForFinished(60000);
    }
    std::string settings() { return tree.read("bin/vorpel.INI"); }
    QString standardError() { return QString::fromLocal8Bit(process.readAllStandardError()); }

    TempTree tree;
    std::filesystem::path program;
    QProcess process;
};

TEST(Startup, terminationSignals_closeTheWindowAndWriteTheSettings)
{
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        SignalledProgram run;
        ASSERT_TRUE(run.run({QString::fromStdString((run.tree.root() / "home/nc/a.lst").string())},
                            signalNumber));
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process.exitCode(), 0);
        // Qt may warn there (a platform plugin's limits); the program itself says nothing.
        EXPECT_FALSE(run.standardError().contains(QStringLiteral("vorpel:")))
            << run.standardError().toStdString();

        const std::string settings = run.settings();
        EXPECT_NE(settings.find("File1=C:\\nc\\a.lst\r\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("DirPath=C:\\nc\r\n"), std::string::npos) << settings;
        EXPECT_EQ(namesIn(run.tree.root() / "bin"),
                  (std::vector<std::string>{"vorpel", "vorpel.INI"}));
    }
}

// At a close nobody can answer, a settings file that cannot be written is reported on standard
// error and the program ends (exit code 1) instead of waiting behind its error box; the same when
// the signal comes while a box of the start-up is open (a list on the command line larger than
// any list). A start-up box with writable settings ends in the ordinary close too.
TEST(Startup, terminationSignalWithUnwritableSettingsOrDuringAStartupBox_endsWithoutWaiting)
{
    const std::string oldSettings = "[Main]\r\nLeft=50\r\n";
    const struct {
        const char* name;
        bool settingsWritable;
        bool hugeList;
    } cases[] = {
        {"settings read-only", false, false},
        {"a start-up box", true, true},
        {"a start-up box, settings read-only", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignalledProgram run;
        run.tree.write("bin/vorpel.INI", oldSettings);
        const std::filesystem::path settingsFile = run.tree.root() / "bin/vorpel.INI";
        if (!c.settingsWritable)
            std::filesystem::permissions(settingsFile, std::filesystem::perms::owner_read);
        std::filesystem::path list = run.tree.root() / "home/nc/a.lst";
        if (c.hugeList) {
            list = run.tree.root() / "home/nc/huge.lst";
            run.tree.write("home/nc/huge.lst", "FILE=C:\\NC\\A.NC\r\n");
            std::filesystem::resize_file(list, (256ull << 20) + 1); // sparse: no disk taken
        }
        ASSERT_TRUE(run.run({QString::fromStdString(list.string())}, SIGTERM))
            << "the program waited";
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
        const QString errors = run.standardError();
        if (c.settingsWritable) {
            EXPECT_EQ(run.process.exitCode(), 0);
            EXPECT_FALSE(errors.contains(QStringLiteral("vorpel:"))) << errors.toStdString();
            EXPECT_NE(run.settings().find("CopyPath=C:\\\r\n"), std::string::npos)
                << run.settings();
        } else {
            EXPECT_EQ(run.process.exitCode(), 1);
            EXPECT_TRUE(errors.contains(QStringLiteral("vorpel: ")
                                        + QString::fromStdString(settingsFile.string())
                                        + QStringLiteral(" に書き込めません")))
                << errors.toStdString();
            EXPECT_EQ(run.settings(), oldSettings);
        }
    }
}

// An install the user may not write (as /usr is to everyone but root): the close finds no
// place beside the program, says nothing and keeps the settings in the user's configuration
// folder. Root may write any folder, so there the program runs as an ordinary user.
TEST(Startup, readOnlyProgramFolder_keepsTheSettingsUnderXdgConfigHomeWithoutAMessage)
{
    TempTree tree;
    tree.write("home/nc/a.lst", "FILE=C:\\NC\\A.NC\r\n");
    tree.mkdir("run");
    const std::filesystem::path program = tree.mkdir("bin") / "vorpel";
    std::filesystem::copy_file(VORPEL_EXECUTABLE, program);
    const bool asRoot = ::geteuid() == 0;
    constexpr uid_t kOrdinaryUser = 65534; // nobody
    if (asRoot) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
            ASSERT_EQ(::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        ASSERT_EQ(::chown(tree.root().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    std::filesystem::permissions(tree.root() / "bin", std::filesystem::perms::owner_read
                                                          | std::filesystem::perms::owner_exec);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((tree.root() / "run").string()));
    environment.insert("HOME", QString::fromStdString((tree.root() / "home").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((tree.root() / "cfg").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    if (asRoot) {
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0
                || ::setuid(kOrdinaryUser) != 0)
                ::_exit(126);
        });
    }
    process.start(QString::fromStdString(program.string()),
                  {QString::fromStdString((tree.root() / "home/nc/a.lst").string())});
    ASSERT_TRUE(process.waitForStarted(60000));
    const QDeadlineTimer guard(60000);
    while (!catches(process.processId(), SIGTERM) && !process.waitForFinished(0)
           && !guard.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_EQ(process.state(), QProcess::Running) << "the program ended by itself";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // A message box would keep the program open: it must end by itself after the close.
    ASSERT_TRUE(process.waitForFinished(60000)) << "the close stopped at a message";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);

    const std::string settings = tree.read("cfg/vorpel/vorpel.INI");
    EXPECT_NE(settings.find("File1=C:\\nc\\a.lst\r\n"), std::string::npos) << settings;
    EXPECT_EQ(modeOf(tree.root() / "cfg/vorpel"), 0700u);
    EXPECT_EQ(namesIn(tree.root() / "bin"), std::vector<std::string>{"vorpel"});
    std::filesystem::permissions(tree.root() / "bin", std::filesystem::perms::owner_all);
}

} // namespace
} // namespace vorpel::test
