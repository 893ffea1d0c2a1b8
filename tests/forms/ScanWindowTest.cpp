/*
 * Runs the scan window modally over a scratch folder tree and checks the resulting FoundFiles
 * string, label text and warnings. Each test sets main.lines, queues an answer for every warning
 * it expects, then calls exec(), which returns by itself because the window closes when its scan
 * ends. State during a scan is sampled from dialogs.onMessage, which runs while the window is
 * still up.
 */
#include "forms/ScanWindow.h"
#include "forms/AnimationSpinner.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QLabel>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;

class ScanWindowTest : public SecondaryWindowTest {
protected:
    TForm2 form2{main, *services};
};

TEST_F(ScanWindowTest, scan_collectsFoundFilesInListOrderAndWarnsOncePerMissingFile)
{
    writeC("NC/A.NC", "a");
    writeC("NC/B.NC", "b");
    main.lines = {
        "FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\X.NC",
        "; a comment",       "",
        "file=c:\\nc\\b.nc", "FILE=C:\\NC\\Y.NC ;missing too",
        "FILE=C:\\NC\\A.NC",
    };
    // A leftover value shows that a scan replaces the old result instead of appending to it.
    main.appState.FoundFiles = "C:\\OLD.NC;";

    struct Seen {
        QPoint position;
        QPoint expected;
        QString label;
        bool animating;
        bool visible;
    };
    std::vector<Seen> seen;
    // The expected position is computed inside the callback because it depends on where the window
    // stands at that moment; (-1, -1) stands in for a request without a position.
    dialogs.onMessage = [&](const MessageRequest& request) {
        seen.push_back({request.position.value_or(QPoint(-1, -1)), plus50(form2),
                        form2.Label1->text(), form2.Animate1->isActive(), form2.isVisible()});
    };
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectMessage(DialogButton::Ok);

    EXPECT_EQ(form2.exec(), QDialog::Accepted);

    // Repeated entries are kept, so A.NC appears twice, and the lower-case list entry comes out in
    // upper case. Every path, including the last, ends in a semicolon.
    EXPECT_EQ(main.appState.FoundFiles, "C:\\NC\\A.NC;C:\\NC\\B.NC;C:\\NC\\A.NC;");
    // Text before the ';' is not trimmed: "Y.NC ;missing too" yields "Y.NC ", so its message has a
    // space that the first one lacks.
    EXPECT_THAT(dialogs.messageTexts(),
                ElementsAre(QStringLiteral("C:\\NC\\X.NCのﾌｧｲﾙが有りません。"),
                            QStringLiteral("C:\\NC\\Y.NC のﾌｧｲﾙが有りません。")));
    for (const MessageRequest& request : dialogs.messages) {
        EXPECT_EQ(request.kind, MessageKind::WarningDialog);
        EXPECT_EQ(request.owner, &form2);
        EXPECT_THAT(request.buttons, ElementsAre(DialogButton::Ok));
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].position, seen[0].expected);
    EXPECT_EQ(seen[0].label, QStringLiteral("C:\\NC\\X.NC"));
    EXPECT_EQ(seen[1].label, QStringLiteral("C:\\NC\\Y.NC "));
    EXPECT_TRUE(seen[0].animating);
    EXPECT_TRUE(seen[0].visible);

    // The window closed itself; the label keeps the last path, the animation stands still.
    EXPECT_FALSE(form2.isVisible());
    EXPECT_EQ(form2.Label1->text(), QStringLiteral("C:\\NC\\A.NC"));
    EXPECT_FALSE(form2.Animate1->isActive());
}

TEST_F(ScanWindowTest, scan_ofCommentsOnly_leavesFoundFilesEmptyWithoutMessages)
{
    main.lines = {"; only", "/* comments */", ""};
    main.appState.FoundFiles = "C:\\NC\\A.NC;";

    form2.exec();

    EXPECT_EQ(main.appState.FoundFiles, "");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form2.Label1->text(), QString());
}

TEST_F(ScanWindowTest, scan_countsAFolderAsMissing)
{
    // The name exists on disk but as a directory, so a bare existence check would wrongly accept
    // it.
    tree.mkdir("c/NC/SUB.NC");
    main.lines = {"FILE=C:\\NC\\SUB.NC"};
    dialogs.expectMessage(DialogButton::Ok);

    form2.exec();

    EXPECT_EQ(main.appState.FoundFiles, "");
    EXPECT_THAT(dialogs.messageTexts(),
                ElementsAre(QStringLiteral("C:\\NC\\SUB.NCのﾌｧｲﾙが有りません。")));
}

TEST_F(ScanWindowTest, scan_findsAFileWhoseNameDiffersInCaseOnDisk)
{
    writeC("NC/part.nc", "x");
    main.lines = {"FILE=C:\\NC\\PART.NC"};

    form2.exec();

    EXPECT_EQ(main.appState.FoundFiles, "C:\\NC\\PART.NC;");
}

TEST_F(ScanWindowTest, formShow_centresOnTheRememberedMainWindowPosition)
{
    main.widget.resize(640, 540);
    main.appState.WindowRect = ScreenPoint{100, 200};
    main.lines = {};

    QPoint shownAt;
    // Must be installed before exec(), which blocks until the window has closed again.
    whenShown(form2, [&] { shownAt = form2.frameGeometry().topLeft(); });
    form2.exec();

    const QRect mainFrame = main.widget.frameGeometry();
    const QRect own = form2.frameGeometry();
    // Each half is an integer division of its own. Without window frames, x = 100 + 320 - 155 =
    // 265 and y = 200 + 270 - 44 = 426.
    EXPECT_EQ(shownAt,
              QPoint(100 + mainFrame.width() / 2 - own.width() / 2,
                     200 + mainFrame.height() / 2 - own.height() / 2));
    EXPECT_EQ(form2.size(), QSize(311, 89));
}

TEST_F(ScanWindowTest, closing_isRefusedWhileTheScanRuns)
{
    main.lines = {"FILE=C:\\NC\\GONE.NC"};
    bool stillVisible = false;
    // Tries both ways of dismissing the dialog mid-scan; the Accepted result below also shows that
    // reject() did not decide the outcome.
    dialogs.onMessage = [&](const MessageRequest&) {
        form2.close();
        form2.reject();
        stillVisible = form2.isVisible();
    };
    dialogs.expectMessage(DialogButton::Ok);

    EXPECT_EQ(form2.exec(), QDialog::Accepted);

    EXPECT_TRUE(stillVisible);
    EXPECT_FALSE(form2.isVisible());
}

TEST_F(ScanWindowTest, everyShowing_runsAFreshScan)
{
    writeC("NC/A.NC", "a");
    main.lines = {"FILE=C:\\NC\\A.NC"};
    form2.exec();
    ASSERT_EQ(main.appState.FoundFiles, "C:\\NC\\A.NC;");

    // A.NC is still on disk, so an empty result proves the second run reread the list.
    main.lines = {"FILE=C:\\NC\\GONE.NC"};
    dialogs.expectMessage(DialogButton::Ok);
    form2.exec();

    EXPECT_EQ(main.appState.FoundFiles, "");
}

} // namespace
} // namespace vorpel::test
