// Host paths the program cannot name, coming in through the main window's entry points (command
// line, open dialog, drop): refused with a message naming them, and nothing is loaded.
#include "tests/app/AppHarness.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

struct EntryPoint {
    const char* name;
    // Starts the program and hands it the host path the way the entry point does.
    std::function<TForm1&(AppHarness&, const QString&)> give;
};

const EntryPoint kEntryPoints[] = {
    {"command line",
     [](AppHarness& harness, const QString& path) -> TForm1& {
         return harness.start({QStringLiteral("-x"), path}).Form1;
     }},
    {"open dialog",
     [](AppHarness& harness, const QString& path) -> TForm1& {
         harness.dialogs.expectFileDialog(FileDialogResult{path, 1});
         TForm1& form = harness.start().Form1;
         form.BitBtn1Click();
         return form;
     }},
    {"drop",
     [](AppHarness& harness, const QString& path) -> TForm1& {
         TForm1& form = harness.start().Form1;
         form.WMDropFiles({path});
         return form;
     }},
};

// Each hostile name has a neighbour that a lax conversion would load instead.
const char* const kHostileLists[] = {"c/a¥b/A.LST", "c/č/A.LST", "c/문서/A.LST", "c/x‾y.lst",
                                     "c/A.LST."};

TEST(HostilePath, everyEntryPointRefusesAPathItCannotNameAndLoadsNothing)
{
    for (const EntryPoint& entry : kEntryPoints) {
        for (const char* relative : kHostileLists) {
            AppHarness harness;
            harness.tree.write("c/a/b/A.LST", "FILE=OTHER\r\n");
            harness.tree.write("c/x~y.lst", "FILE=OTHER\r\n");
            harness.tree.write("c/A.LST", "FILE=OTHER\r\n");
            harness.tree.write(relative, "FILE=NAMED\r\n");
            const QString hostPath = QString::fromStdString(harness.hostPath(relative));
            harness.dialogs.expectMessage(DialogButton::Ok);

            TForm1& form = entry.give(harness, hostPath);

            const std::string where = std::string(entry.name) + " / " + relative;
            ASSERT_EQ(harness.dialogs.messages.size(), 1u) << where;
            const MessageRequest& box = harness.dialogs.messages[0];
            EXPECT_EQ(box.kind, MessageKind::ErrorBox) << where;
            EXPECT_TRUE(box.text.startsWith(
                QStringLiteral("「") + hostPath
                + QStringLiteral("」はこのプログラムでは扱えないファイル名です。")))
                << where << ": " << box.text.toStdString();
            EXPECT_TRUE(form.shownLines().empty()) << where;
            EXPECT_EQ(form.linkFileEditText(), "") << where;
            EXPECT_EQ(form.state().LinkFile, "") << where;
            EXPECT_EQ(form.state().DirPath, "C:\\") << where;
            EXPECT_EQ(form.state().RecentFiles[0], "") << where;
        }
    }
}

TEST(HostilePath, programPathOnTheCommandLineWithAYenSignIsRefused)
{
    // Code page 932 has "¥" only as "\\": the argument would name C:\\a\\b\\A.LST.
    AppHarness harness;
    harness.tree.write("c/a/b/A.LST", "FILE=OTHER\r\n");
    harness.dialogs.expectMessage(DialogButton::Ok);
    TForm1& form = harness.start({QStringLiteral("C:\\a¥b\\A.LST")}).Form1;
    ASSERT_EQ(harness.dialogs.messages.size(), 1u);
    EXPECT_TRUE(harness.dialogs.messages[0].text.contains(
        QStringLiteral("はこのプログラムでは扱えないファイル名です。")));
    EXPECT_TRUE(form.shownLines().empty());
    EXPECT_EQ(form.linkFileEditText(), "");
}

} // namespace
} // namespace vorpel::test
