// What the main window shows when it first appears: the fonts of its controls, the pictures
// on its buttons and the window icon. Start-up builds these as late as it can; the window must
// still look as designed.
#include "tests/app/AppHarness.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyle>
#include <gtest/gtest.h>

#include "ui_MainForm.h"

namespace vorpel::test {
namespace {

// Starts the program through AppHarness and reads the look back from the live widgets. Fonts go
// through QFontInfo, which reports the font Qt matched and not the one requested; pictures are
// drawn to images and compared pixel by pixel. Each test builds its own harness, so neither
// depends on the other.
TEST(MainWindowLook, controlsShowTheIpaFontsAtTheirDesignedSizes)
{
    // Without the fonts Qt would substitute another family and the checks below would fail for a
    // reason outside the program.
    if (!QFontDatabase::families().contains(QStringLiteral("IPAGothic")))
        GTEST_SKIP() << "the IPA fonts are not installed";
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    Ui::TForm1& ui = form.ui();

    struct Expected {
        QWidget* control;
        const char* family;
        int pixelSize;
    };
    const std::vector<Expected> expected = {
        {&form, "IPAPGothic", 12},           {ui.LabeledEdit1Label, "IPAPGothic", 12},
        {ui.LabeledEdit1, "IPAPGothic", 15}, {ui.BitBtn6, "IPAPGothic", 12},
        {ui.BitBtn3, "IPAPGothic", 12},      {ui.BitBtn5, "IPAPGothic", 12},
        {ui.Label1, "IPAPGothic", 16},       {ui.ListBox1, "IPAGothic", 15},
        {ui.MainMenu1, "IPAPGothic", 12},    {ui.StatusBar1, "IPAPGothic", 12},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.control->objectName().toStdString());
        const QFontInfo shown(e.control->font());
        EXPECT_EQ(shown.family(), QString::fromLatin1(e.family));
        EXPECT_EQ(shown.pixelSize(), e.pixelSize);
    }
}

TEST(MainWindowLook, buttonsAndWindowShowTheirPictures)
{
    AppHarness harness;
    TForm1& form = harness.start().Form1;
    Ui::TForm1& ui = form.ui();

    // QIcon has no equality operator, so both icons are drawn at one size and their images
    // compared. The null check is needed because two empty icons would give two null images, which
    // compare equal.
    const auto sameImage = [](const QIcon& shown, const QIcon& wanted, int side) {
        return !shown.isNull()
            && shown.pixmap(side, side).toImage() == wanted.pixmap(side, side).toImage();
    };
    const std::vector<std::pair<QPushButton*, QStyle::StandardPixmap>> pictures = {
        {ui.BitBtn1, QStyle::SP_DialogOpenButton},
        {ui.BitBtn3, QStyle::SP_FileIcon},
        {ui.BitBtn4, QStyle::SP_DriveHDIcon},
        {ui.BitBtn2, QStyle::SP_FileDialogListView},
        {ui.BitBtn8, QStyle::SP_FileDialogContentsView},
        {ui.BitBtn6, QStyle::SP_FileDialogDetailedView},
        {ui.BitBtn7, QStyle::SP_DialogResetButton},
    };
    for (const auto& [button, picture] : pictures) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(sameImage(button->icon(), QApplication::style()->standardIcon(picture), 16));
    }
    EXPECT_TRUE(ui.BitBtn5->icon().isNull()); // "終了" has a caption only

    const QIcon programIcon(QStringLiteral(":/vorpel/vorpel.png"));
    ASSERT_FALSE(programIcon.isNull());
    EXPECT_TRUE(sameImage(QApplication::windowIcon(), programIcon, 32));
    // QWidget::windowIcon falls back to the application's icon when the widget has none, so this
    // holds whether the form sets its own icon or inherits it.
    EXPECT_TRUE(sameImage(form.windowIcon(), programIcon, 64));
}

} // namespace
} // namespace vorpel::test
