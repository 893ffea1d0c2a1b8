/*
 * Checks the window that copies the listed files to a folder, both through runCopyCommand(), which
 * opens it from the main window, and by pressing its buttons directly. A start settles the
 * destination folder, stores it in CopyPath, scans the list for existing files and copies them;
 * each stage may stop the run with its own message. Whether form4 is still visible afterwards
 * tells a finished run from one the user may correct and start again. Answers to message boxes are
 * queued beforehand in the order the boxes appear.
 */
#include "forms/CopyWindow.h"
#include "forms/ScanWindow.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QLineEdit>
#include <filesystem>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;

const QString kSelectFolder = QStringLiteral("ｺﾋﾟｰ先の\nﾌｫﾙﾀﾞを選択して下さい。");

// Shows the copy window at once, so that a test that presses its buttons can tell from isVisible()
// whether the window closed itself. Tests of runCopyCommand() hide it first, because the command
// does the showing.
class CopyWindowTest : public SecondaryWindowTest {
protected:
    CopyWindowTest() { form4.show(); }

    // Types the destination and presses "開始".
    void start(const QString& destination)
    {
        form4.LabeledEdit1->setText(destination);
        form4.Button1Click();
    }

    TForm2 form2{main, *services};
    TForm4 form4{main, *services, form2};
};

TEST_F(CopyWindowTest, copyCommand_withEmptyList_onlyShowsNotCompleted)
{
    form4.hide();
    bool shown = false;
    // Closes the window if it does open, so that a failure ends in the checks below and not in a
    // window waiting for input.
    whenShown(form4, [&] {
        shown = true;
        form4.close();
    });
    dialogs.expectMessage(DialogButton::Ok);

    runCopyCommand(main, *services, form4);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const MessageRequest& box = dialogs.messages[0];
    EXPECT_EQ(box.kind, MessageKind::SystemBox);
    EXPECT_EQ(box.text, QStringLiteral("ファイルをコピー出来ません。"));
    EXPECT_EQ(box.caption, QStringLiteral("未完了"));
    EXPECT_EQ(box.icon, MessageIcon::Information);
    EXPECT_FALSE(shown);
    EXPECT_EQ(main.rememberCalls, 0);
}

TEST_F(CopyWindowTest, copyCommand_remembersThePositionAndOpensWithAnEmptyField)
{
    form4.hide();
    main.lines = {"FILE=C:\\NC\\A.NC"};
    form4.LabeledEdit1->setText(QStringLiteral("C:\\LEFT\\OVER"));
    main.appState.WindowRect = ScreenPoint{300, 100};
    // Start values that the checks below reject, so the test cannot pass without the window having
    // been shown: a default QString would equal the expected empty field.
    QString fieldWhenShown = QStringLiteral("not shown");
    int rememberedBeforeShow = -1;
    QPoint shownAt;
    whenShown(form4, [&] {
        fieldWhenShown = form4.LabeledEdit1->text();
        rememberedBeforeShow = main.rememberCalls;
        shownAt = form4.frameGeometry().topLeft();
        // Pressing the stop button closes the window, which lets runCopyCommand() return.
        form4.Button2Click();
    });

    runCopyCommand(main, *services, form4);

    EXPECT_EQ(fieldWhenShown, QString());
    EXPECT_EQ(rememberedBeforeShow, 1);
    const QRect mainFrame = main.widget.frameGeometry();
    const QRect own = form4.frameGeometry();
    EXPECT_EQ(form4.size(), QSize(339, 128));
    // The window is centred over the main window's frame, taken from the place stored in
    // WindowRect. With a main frame 640 wide and an own frame 339 wide the left edge would be 300
    // + 320 - 169 = 451.
    EXPECT_EQ(shownAt,
              QPoint(main.appState.WindowRect.left + mainFrame.width() / 2 - own.width() / 2,
                     main.appState.WindowRect.top + mainFrame.height() / 2 - own.height() / 2));
    EXPECT_FALSE(form4.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CopyWindowTest, start_withEmptyField_asksForAFolderAndStaysOpen)
{
    main.lines = {"FILE=C:\\NC\\A.NC"};
    main.appState.CopyPath = "C:\\BEFORE";
    dialogs.expectMessage(DialogButton::Ok);

    start(QString());

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::WarningDialog);
    EXPECT_EQ(dialogs.messages[0].text, kSelectFolder);
    EXPECT_EQ(dialogs.messages[0].position, plus50(form4));
    EXPECT_THAT(dialogs.messages[0].buttons, ElementsAre(DialogButton::Ok));
    EXPECT_TRUE(form4.isVisible());
    // An empty field is turned down before CopyPath is set, so the folder stored earlier survives.
    EXPECT_EQ(main.appState.CopyPath, "C:\\BEFORE");
    EXPECT_EQ(main.rememberCalls, 0);
}

TEST_F(CopyWindowTest, start_copiesEveryFoundFileAndReportsSuccess)
{
    writeC("NC/A.NC", "alpha");
    writeC("NC/SUB/B.NC", "beta");
    tree.mkdir("c/OUT");
    // The missing file stands in the middle, so the scan has to go on after its warning to find
    // B.NC.
    main.lines = {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\GONE.NC", "FILE=C:\\NC\\SUB\\B.NC"};
    std::string foundWhenCopied;
    dialogs.expectMessage(DialogButton::Ok); // the scan's missing-file warning
    dialogs.expectMessage(DialogButton::Ok); // "ファイルをコピーしました。"

    start(QStringLiteral("C:\\OUT"));

    EXPECT_EQ(readC("OUT/A.NC"), "alpha");
    // Subfolders are not rebuilt at the destination: C:\NC\SUB\B.NC arrives as C:\OUT\B.NC.
    EXPECT_EQ(readC("OUT/B.NC"), "beta");
    EXPECT_EQ(main.appState.CopyPath, "C:\\OUT");
    EXPECT_EQ(main.appState.FoundFiles, "");
    EXPECT_EQ(main.rememberCalls, 1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("C:\\NC\\GONE.NCのﾌｧｲﾙが有りません。"));
    EXPECT_EQ(dialogs.messages[1].kind, MessageKind::SystemBox);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("ファイルをコピーしました。"));
    EXPECT_EQ(dialogs.messages[1].caption, QStringLiteral("完了"));
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Information);
    EXPECT_FALSE(form4.isVisible());
}

// A copy in which a file could not be copied (here a folder of the target's name is in the way)
// never ends in the success message: after each file's own error, the end says how many files
// were copied and how many not.
TEST_F(CopyWindowTest, start_whenFilesCannotBeCopied_endsSayingHowManyArrivedInsteadOfSuccess)
{
    const struct {
        const char* name;
        std::vector<const char*> inTheWay;
        const char* counts;
    } cases[] = {
        {"one of two fails", {"OUT/A.NC"}, "コピーしたファイル 1、コピー出来なかったファイル 1"},
        {"every file fails",
         {"OUT/A.NC", "OUT/B.NC"},
         "コピーしたファイル 0、コピー出来なかったファイル 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left in OUT, such as the copied B.NC, which would otherwise
        // already be there as a target.
        std::filesystem::remove_all(tree.root() / "c/OUT");
        writeC("NC/A.NC", "alpha");
        writeC("NC/B.NC", "beta");
        for (const char* folder : c.inTheWay)
            tree.mkdir(std::string("c/") + folder);
        main.lines = {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"};
        dialogs.messages.clear();
        // One answer for each blocked file and one more for the closing report, hence the <=: one
        // folder in the way needs two answers.
        for (std::size_t i = 0; i <= c.inTheWay.size(); ++i)
            dialogs.expectMessage(DialogButton::Ok); // each file's error, then the end
        // The window closed at the end of the case before, so it is shown again; otherwise the
        // isVisible() check would prove nothing.
        form4.show();

        start(QStringLiteral("C:\\OUT"));

        ASSERT_EQ(dialogs.messages.size(), c.inTheWay.size() + 1);
        const MessageRequest& end = dialogs.messages.back();
        EXPECT_EQ(end.kind, MessageKind::SystemBox);
        EXPECT_EQ(end.text,
                  QStringLiteral("コピー出来なかったファイルが有ります。\n")
                      + QString::fromUtf8(c.counts));
        EXPECT_EQ(end.caption, QStringLiteral("未完了"));
        EXPECT_EQ(end.icon, MessageIcon::Warning);
        EXPECT_FALSE(dialogs.messageTexts().contains(QStringLiteral("ファイルをコピーしました。")));
        EXPECT_EQ(main.appState.FoundFiles, "");
        EXPECT_FALSE(form4.isVisible());
        if (c.inTheWay.size() == 1) {
            // The failure of A.NC does not stop the run: B.NC comes after it and is still copied.
            EXPECT_EQ(readC("OUT/B.NC"), "beta");
        }
    }
}

// Two jobs' programs of one name in one list: the second would land on the target the first
// has just written. It is not written and not asked about: it is a failed file naming both, and
// the copy does not end in the success message.
TEST_F(CopyWindowTest, start_secondFileOnTheFirstsTarget_failsNamingBothWithoutAskingToReplace)
{
    writeC("JOB1/O1.NC", "job 1");
    writeC("JOB2/o1.nc", "job 2");
    tree.mkdir("c/OUT");
    // O1.NC and o1.nc differ only in case, yet they count as the same target name; the error
    // message gives both in capitals.
    main.lines = {"FILE=C:\\JOB1\\O1.NC", "FILE=C:\\JOB2\\o1.nc"};
    dialogs.expectMessage(DialogButton::Ok); // the second file's error
    dialogs.expectMessage(DialogButton::Ok); // the end

    start(QStringLiteral("C:\\OUT"));

    EXPECT_EQ(readC("OUT/O1.NC"), "job 1");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("C:\\JOB2\\O1.NC をコピーできません。\n"
                             "C:\\JOB1\\O1.NC と同じコピー先 O1.NC になるためコピーしません。"));
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("コピー出来なかったファイルが有ります。\n"
                             "コピーしたファイル 1、コピー出来なかったファイル 1"));
    EXPECT_FALSE(dialogs.messageTexts().contains(QStringLiteral("ファイルをコピーしました。")));
}

TEST_F(CopyWindowTest, start_whenNothingIsFound_keepsCopyPathAndCloses)
{
    tree.mkdir("c/OUT");
    main.lines = {"FILE=C:\\NC\\GONE.NC"};
    // A found list left over from before must not be used when the new scan finds nothing: the
    // scan has to replace it, or STALE.NC would be tried.
    main.appState.FoundFiles = "C:\\NC\\STALE.NC;";
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectMessage(DialogButton::Ok);

    start(QStringLiteral("C:\\OUT"));

    EXPECT_THAT(dialogs.messageTexts(),
                ElementsAre(QStringLiteral("C:\\NC\\GONE.NCのﾌｧｲﾙが有りません。"),
                            QStringLiteral("ファイルをコピー出来ません。")));
    EXPECT_EQ(dialogs.messages[1].caption, QStringLiteral("未完了"));
    // The typed folder is stored although nothing was copied, whereas one that is turned down, as
    // in the empty field test, leaves CopyPath as it was.
    EXPECT_EQ(main.appState.CopyPath, "C:\\OUT");
    EXPECT_FALSE(form4.isVisible());
}

TEST_F(CopyWindowTest, start_withMissingFolder_createsItOnlyWhenTheUserSaysYes)
{
    struct Case {
        DialogButton answer;
        bool created;
    };
    for (const Case& c : {Case{DialogButton::Yes, true}, Case{DialogButton::No, false}}) {
        SCOPED_TRACE(c.created ? "Yes" : "No");
        writeC("NC/A.NC", "alpha");
        main.lines = {"FILE=C:\\NC\\A.NC"};
        main.appState.CopyPath = "C:\\BEFORE";
        main.rememberCalls = 0;
        dialogs.messages.clear();
        form4.show();
        dialogs.expectMessage(c.answer);
        dialogs.expectMessage(DialogButton::Ok); // success, or the select-folder warning

        // Each answer gets a folder name of its own, NEW1 or NEW2, because after a Yes the folder
        // exists and would not be asked about again.
        start(QStringLiteral("C:\\NEW%1").arg(c.created ? 1 : 2));

        const std::string folder = c.created ? "NEW1" : "NEW2";
        ASSERT_GE(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::WarningDialog);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("ディレクトリが有りません。\nC:\\%1を作成しますか？")
                      .arg(QString::fromStdString(folder)));
        EXPECT_THAT(dialogs.messages[0].buttons, ElementsAre(DialogButton::Yes, DialogButton::No));
        EXPECT_EQ(dialogs.messages[0].position, plus50(form4));
        EXPECT_EQ(existsC(folder), c.created);
        if (c.created) {
            EXPECT_EQ(readC(folder + "/A.NC"), "alpha");
            EXPECT_EQ(main.appState.CopyPath, "C:\\NEW1");
            EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("ファイルをコピーしました。"));
        } else {
            // A No brings the user back to the open window, with the warning to select a folder
            // and with CopyPath untouched.
            EXPECT_EQ(dialogs.messages.back().text, kSelectFolder);
            EXPECT_EQ(main.appState.CopyPath, "C:\\BEFORE");
            EXPECT_EQ(main.rememberCalls, 0);
            EXPECT_TRUE(form4.isVisible());
        }
    }
}

TEST_F(CopyWindowTest, start_withFolderTwoLevelsBelowAMissingParent_stillSetsCopyPathAndScans)
{
    writeC("NC/A.NC", "alpha");
    main.lines = {"FILE=C:\\NC\\A.NC"};
    // Unlike C:\NEW1, whose parent exists, this folder lies below the missing NOPE, so answering
    // Yes does not create it; the run goes on all the same.
    dialogs.expectMessage(DialogButton::Yes); // create C:\NOPE\DEEP?
    // The folder could not be made; the copy asks again before it creates the destination,
    // and is refused here, which counts as an abort.
    dialogs.expectMessage(DialogButton::No); // the copy's own create-folder question
    dialogs.expectMessage(DialogButton::Ok); // the copy's abort report

    start(QStringLiteral("C:\\NOPE\\DEEP"));

    // CopyPath and the position are stored before the copy starts, so a refusal during the copy
    // does not undo them.
    EXPECT_EQ(main.appState.CopyPath, "C:\\NOPE\\DEEP");
    EXPECT_EQ(main.rememberCalls, 1);
    EXPECT_FALSE(existsC("NOPE"));
    EXPECT_EQ(main.appState.FoundFiles, "");
    EXPECT_FALSE(dialogs.messageTexts().contains(QStringLiteral("ファイルをコピーしました。")));
    EXPECT_TRUE(form4.isVisible());
}

TEST_F(CopyWindowTest, start_abortedByTheUser_showsNoSuccessAndStaysOpen)
{
    writeC("NC/A.NC", "new text");
    writeC("OUT/A.NC", "old text");
    main.lines = {"FILE=C:\\NC\\A.NC"};
    // The target exists already with other text, so the copy asks before it replaces it. Cancel
    // aborts the copy, which reports this and leaves the old text in place.
    dialogs.expectMessage(DialogButton::Cancel); // replace C:\OUT\A.NC?
    dialogs.expectMessage(DialogButton::Ok);     // the copy's abort report

    start(QStringLiteral("C:\\OUT"));

    EXPECT_EQ(readC("OUT/A.NC"), "old text");
    EXPECT_EQ(main.appState.FoundFiles, "");
    EXPECT_FALSE(dialogs.messageTexts().contains(QStringLiteral("ファイルをコピーしました。")));
    // An abort by the user keeps the window open for another try, while a copy that runs to its
    // end closes it even when files failed.
    EXPECT_TRUE(form4.isVisible());
}

TEST_F(CopyWindowTest, browse_titleStartAndCancelFollowCopyPath)
{
    tree.mkdir("c/LAST");
    struct Case {
        const char* name;
        std::string copyPath;
        std::optional<QString> answer; // host folder chosen, none = cancelled
        QString expectedStart;
        QString expectedField;
    };
    const QString before = QStringLiteral("typed before");
    // The folder dialog deals in host folders and the field in program paths, so expectedStart is
    // a host path while a folder put in the field begins with C:\. A CopyPath that does not exist
    // is not offered as a start folder, and cancelling then keeps the typed text; with an existing
    // CopyPath, cancelling puts CopyPath into the field.
    const std::vector<Case> cases = {
        {"cancel, CopyPath exists", "C:\\LAST", std::nullopt, QString::fromStdString(hostC("LAST")),
         QStringLiteral("C:\\LAST")},
        {"cancel, CopyPath gone", "C:\\GONE", std::nullopt, QString(), before},
        {"cancel, CopyPath empty", "", std::nullopt, QString(), before},
        {"chosen", "C:\\LAST", QString::fromStdString(hostC("LAST")),
         QString::fromStdString(hostC("LAST")), QStringLiteral("C:\\LAST")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.folders.clear();
        main.appState.CopyPath = c.copyPath;
        form4.LabeledEdit1->setText(before);
        dialogs.expectFolder(c.answer);

        form4.BitBtn1Click();

        ASSERT_EQ(dialogs.folders.size(), 1u);
        // The title shows CopyPath as stored, even when that folder is gone or the path is empty.
        EXPECT_EQ(dialogs.folders[0].title,
                  QStringLiteral("現ﾃﾞｨﾚｸﾄﾘ ") + QString::fromStdString(c.copyPath));
        EXPECT_EQ(dialogs.folders[0].startFolder, c.expectedStart);
        EXPECT_EQ(form4.LabeledEdit1->text(), c.expectedField);
    }
}

TEST_F(CopyWindowTest, browse_chosenHostFolderBecomesAProgramPathUsedByStart)
{
    writeC("NC/A.NC", "alpha");
    tree.mkdir("c/Picked");
    main.lines = {"FILE=C:\\NC\\A.NC"};
    dialogs.expectFolder(QString::fromStdString(hostC("Picked")));
    dialogs.expectMessage(DialogButton::Ok);

    form4.BitBtn1Click();
    ASSERT_EQ(form4.LabeledEdit1->text(), QStringLiteral("C:\\Picked"));
    form4.Button1Click();

    EXPECT_EQ(main.appState.CopyPath, "C:\\Picked");
    EXPECT_EQ(readC("Picked/A.NC"), "alpha");
}

TEST_F(CopyWindowTest, browse_folderTheProgramCannotName_isRefusedAndNothingIsCreated)
{
    // "č" has no form in code page 932; "¥" would come back as a separator.
    for (const char* folder : {"č/DEST", "a¥b"}) {
        tree.mkdir(std::string("c/") + folder);
        // Taken after the test's own folder is made and before browsing, so that the comparison at
        // the end shows only what the window itself would have created.
        const auto before = namesIn(tree.root() / "c");
        form4.LabeledEdit1->setText(QStringLiteral("C:\\Typed"));
        dialogs.expectFolder(QString::fromStdString(hostC(folder)));
        dialogs.expectMessage(DialogButton::Ok);
        form4.BitBtn1Click();

        ASSERT_FALSE(dialogs.messages.empty()) << folder;
        EXPECT_EQ(dialogs.messages.back().kind, MessageKind::ErrorBox) << folder;
        EXPECT_TRUE(dialogs.messages.back().text.contains(
            QStringLiteral("はこのプログラムでは扱えないファイル名です。")))
            << dialogs.messages.back().text.toStdString();
        EXPECT_EQ(form4.LabeledEdit1->text(), QStringLiteral("C:\\Typed")) << folder;
        EXPECT_EQ(namesIn(tree.root() / "c"), before) << folder;
    }
}

TEST_F(CopyWindowTest, stop_closesWithoutChangingAnything)
{
    main.appState.CopyPath = "C:\\BEFORE";
    // Typed but never started: the start is what stores the field in CopyPath, so stopping drops
    // this text.
    form4.LabeledEdit1->setText(QStringLiteral("C:\\OTHER"));

    form4.Button2Click();

    EXPECT_FALSE(form4.isVisible());
    EXPECT_EQ(main.appState.CopyPath, "C:\\BEFORE");
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace vorpel::test
