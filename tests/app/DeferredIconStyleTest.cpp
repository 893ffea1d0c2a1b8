// The application's style with the hidden extension buttons' pictures read on first use: a menu
// bar no longer reads its picture when it is built, the picture drawn when the menus overflow is
// the style's own, and every other answer of the style is unchanged.
#include "app/DeferredIconStyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace vorpel::test {
namespace {

// The base style, counting how often it is asked for the extension picture.
class CountingStyle : public QProxyStyle {
public:
    // Holds a reference to the count rather than the count itself, because the application owns an
    // installed style and the test has no handle on it afterwards. The int must outlive the style.
    explicit CountingStyle(int& extensionReads)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))),
          extensionReads_(extensionReads)
    {
    }
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        // Only this one picture is counted; requests for the others pass through without touching
        // the count.
        if (which == SP_ToolBarHorizontalExtensionButton)
            ++extensionReads_;
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    int& extensionReads_;
};

// Renders the icon at a fixed size because QIcon has no equality of its own, while two QImages
// compare pixel by pixel.
QImage picture(const QIcon& icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage();
}

// Installs the style for one test and puts the usual style back after it.
class DeferredIconStyleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the name, not the pointer: setStyle deletes the application's previous style, so
        // TearDown has to create it again.
        previousStyle_ = QApplication::style()->name();
        QApplication::setStyle(new DeferredIconStyle(new CountingStyle(extensionReads_)));
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the counting style is replaced while
        // extensionReads_ still exists.
        QApplication::setStyle(QStyleFactory::create(previousStyle_));
    }

    int extensionReads_ = 0;

private:
    QString previousStyle_;
};

// Grabs the window twice, first with room for all three menus and then without, and follows the
// count from 0 to 1.
TEST_F(DeferredIconStyleTest, menuBar_readsItsExtensionPictureOnlyWhenTheMenusOverflow)
{
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    for (const char* title : {"ファイル", "設定", "ヘルプ"})
        bar->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("item"));
    window.resize(640, 200);
    window.show();
    (void)window.grab();
    // Qt creates this button together with the menu bar and gives it this object name, so it can
    // be found while it is still hidden.
    auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->isVisible());
    // The window has been built, shown and painted by now, so zero covers the drawing as well as
    // the construction.
    EXPECT_EQ(extensionReads_, 0);

    // Too narrow for the three menus: the extension button appears and draws its picture.
    bar->setFixedWidth(40);
    // Lifts the window's minimum size so that it cannot hold the width above the 60 pixels asked
    // for next.
    window.setMinimumSize(0, 0);
    window.resize(60, 200);
    (void)window.grab();
    ASSERT_TRUE(extension->isVisible());
    EXPECT_EQ(extensionReads_, 1);
    // A fusion style made apart from the installed one supplies the expected picture without
    // raising the count.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    const QIcon real = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    for (const int side : {8, 16, 32})
        EXPECT_EQ(picture(extension->icon(), side), picture(real, side)) << side << " px";
    // Rendering three more sizes leaves the count at 1: the picture read for the first drawing
    // serves them all.
    EXPECT_EQ(extensionReads_, 1);
}

// Puts the same questions to the installed style and to a plain fusion style, the base that
// CountingStyle wraps, so any difference comes from the wrapping.
TEST_F(DeferredIconStyleTest, everyOtherAnswer_isTheBaseStyles)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    QStyle* style = QApplication::style();

    EXPECT_EQ(style->standardPalette(), fusion->standardPalette());
    for (const auto which :
         {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
          QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation, QStyle::SP_DirIcon,
          QStyle::SP_FileIcon, QStyle::SP_DialogOpenButton, QStyle::SP_FileDialogToParent,
          QStyle::SP_ArrowBack}) {
        SCOPED_TRACE(testing::Message() << "standard pixmap " << int(which));
        const QIcon icon = style->standardIcon(which);
        const QIcon real = fusion->standardIcon(which);
        EXPECT_EQ(icon.isNull(), real.isNull());
        // Comparing the size lists catches an icon that has lost some of its sizes, which scaled
        // renderings at a few sides might hide.
        EXPECT_EQ(icon.availableSizes(), real.availableSizes());
        for (const int side : {16, 32, 48})
            EXPECT_EQ(picture(icon, side), picture(real, side)) << side << " px";
    }
    for (const auto metric : {QStyle::PM_ButtonMargin, QStyle::PM_MessageBoxIconSize,
                              QStyle::PM_SmallIconSize, QStyle::PM_ToolBarExtensionExtent,
                              QStyle::PM_MenuBarItemSpacing, QStyle::PM_ScrollBarExtent})
        EXPECT_EQ(style->pixelMetric(metric), fusion->pixelMetric(metric)) << int(metric);
    for (const auto hint : {QStyle::SH_DialogButtonLayout, QStyle::SH_MessageBox_TextInteractionFlags,
                            QStyle::SH_MenuBar_AltKeyNavigation, QStyle::SH_UnderlineShortcut})
        EXPECT_EQ(style->styleHint(hint), fusion->styleHint(hint)) << int(hint);
}

TEST_F(DeferredIconStyleTest, messageBox_showsTheStandardPictureOfItsKind)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    // The message box takes its picture at this metric, so the expected one must be rendered at
    // the same side to match pixel for pixel.
    const int side = fusion->pixelMetric(QStyle::PM_MessageBoxIconSize);
    for (const auto& [kind, which] :
         {std::pair{QMessageBox::Critical, QStyle::SP_MessageBoxCritical},
          std::pair{QMessageBox::Warning, QStyle::SP_MessageBoxWarning},
          std::pair{QMessageBox::Question, QStyle::SP_MessageBoxQuestion},
          std::pair{QMessageBox::Information, QStyle::SP_MessageBoxInformation}}) {
        QMessageBox box(kind, QStringLiteral("Vorpel"), QStringLiteral("text"));
        EXPECT_EQ(box.iconPixmap().toImage(), picture(fusion->standardIcon(which), side))
            << "kind " << int(kind);
    }
}

// Uses no fixture, so it starts from the application's usual style and has to put that back itself
// at the end.
TEST(InstallDeferredIconStyle, keepsTheApplicationsStyleAndPalette)
{
    const QString before = QApplication::style()->name();
    const QString objectName = QApplication::style()->objectName();
    // Taken before the install because setting a style can also bring in that style's own palette.
    const QPalette palette = QApplication::palette();
    installDeferredIconStyle();
    // The cast gives null unless the installed style is a proxy; the assertion then ends the test
    // before baseStyle is called on it.
    auto* installed = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name(), before);
    EXPECT_EQ(installed->objectName(), objectName);
    EXPECT_EQ(QApplication::palette(), palette);
    QApplication::setStyle(QStyleFactory::create(before));
}

} // namespace
} // namespace vorpel::test
