/*
 * Checks the find dialog alone, then together with the list search it drives. The dialog holds the
 * text and options and signals findNext; findInList reads them, searches the main window's lines
 * from the selection, and either moves the selection or shows a not-found box. The lines are code
 * page 932 bytes while the dialog gives Unicode text, so the later tests are about the two
 * meeting. A test that expects a miss queues the box's answer before it searches.
 */
#include "forms/FindDialog.h"
#include "forms/FindCommand.h"
#include "platform/Codec.h"
#include "tests/forms/FakeMainWindow.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

using test::FakeMainWindow;
using test::ScriptedDialogs;

TEST(FindDialog, opensWithDefaultOptions)
{
    FindDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("検索"));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.direction(), FindDirection::Down);
    EXPECT_FALSE(dialog.matchCase());
    EXPECT_FALSE(dialog.wholeWord());
    EXPECT_TRUE(dialog.findText().isEmpty());
    // Both option boxes are offered even though the search ignores them.
    EXPECT_TRUE(dialog.matchCaseBox->isVisibleTo(&dialog));
    // The dialog is not shown in this test, so isVisible would be false for its children;
    // isVisibleTo asks whether they would appear with it.
    EXPECT_TRUE(dialog.wholeWordBox->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.matchCaseBox->text(), QStringLiteral("大文字と小文字を区別する(&C)"));
    EXPECT_EQ(dialog.wholeWordBox->text(), QStringLiteral("単語単位で探す(&W)"));
    EXPECT_EQ(dialog.directionGroup->title(), QStringLiteral("方向"));
    EXPECT_EQ(dialog.upButton->text(), QStringLiteral("上へ(&U)"));
    EXPECT_EQ(dialog.downButton->text(), QStringLiteral("下へ(&D)"));
    EXPECT_EQ(dialog.findNextButton->text(), QStringLiteral("次を検索(&F)"));
    EXPECT_TRUE(dialog.findNextButton->isDefault());
    EXPECT_EQ(dialog.cancelButton->text(), QStringLiteral("キャンセル"));
}

TEST(FindDialog, findNextButtonAndEnterAskForAStep)
{
    FindDialog dialog;
    openFindDialog(dialog);
    int steps = 0;
    QObject::connect(&dialog, &FindDialog::findNext, [&] { ++steps; });

    // The find text is still empty here: the dialog signals the step all the same and leaves
    // judging the text to the receiver.
    dialog.findNextButton->click();
    EXPECT_EQ(steps, 1);

    dialog.findTextEdit->setText(QStringLiteral("O1000"));
    // Sent straight to the edit, so the test does not depend on which widget has the focus. The
    // count must go from 1 to 2: one Enter is one step.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.findTextEdit, &enter);
    EXPECT_EQ(steps, 2);
}

TEST(FindDialog, cancelHidesAndShowingAgainKeepsTextAndOptions)
{
    FindDialog dialog;
    openFindDialog(dialog);
    EXPECT_TRUE(dialog.isVisible()); // shown modelessly: the call has returned
    dialog.findTextEdit->setText(QStringLiteral("rough"));
    dialog.upButton->setChecked(true);
    dialog.matchCaseBox->setChecked(true);

    // Cancel must not reset anything: the same dialog object is opened again below, and its own
    // widgets carry the text, direction and case option across.
    dialog.cancelButton->click();
    EXPECT_FALSE(dialog.isVisible());

    openFindDialog(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findText(), QStringLiteral("rough"));
    EXPECT_EQ(dialog.direction(), FindDirection::Up);
    EXPECT_TRUE(dialog.matchCase());

    openFindDialog(dialog); // already open: stays open, nothing reset
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findText(), QStringLiteral("rough"));
}

// Gives each test a four-line list with an open dialog wired to the search. Tests may click the
// button or call findInList themselves; both end in the same function.
class FindCommandTest : public ::testing::Test {
protected:
    FindCommandTest()
    {
        main.lines = {
            "FILE=C:\\NC\\O1000.NC ;ROUGH",
            "FILE=C:\\NC\\O2000.NC",
            "/* \x95\x5C FINISH */", // 表 holds the byte of "\"
            "FILE=C:\\NC\\O3000.NC ;ROUGH",
        };
        // The main window would connect the dialog this way.
        QObject::connect(&dialog, &FindDialog::findNext,
                         [this] { findInList(main, dialogs, dialog); });
        openFindDialog(dialog);
    }

    // An answer left in the queue means an expected box never appeared, so a test that queues one
    // also proves that the box was shown.
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.unusedAnswers().toStdString();
    }

    // Expects exactly one recorded message, so a test that has already caused another must clear
    // the record first. The ASSERT leaves only this helper, but it does keep front() from running
    // on an empty record.
    void expectNotFoundMessage()
    {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const MessageRequest& box = dialogs.messages.front();
        EXPECT_EQ(box.kind, MessageKind::SystemBox);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, QStringLiteral("検索文字列が見当たりません！"));
        EXPECT_EQ(box.caption, QStringLiteral("編集"));
        EXPECT_EQ(box.icon, MessageIcon::Information);
        EXPECT_EQ(box.buttons, std::vector<DialogButton>{DialogButton::Ok});
        EXPECT_FALSE(box.position.has_value());
    }

    // The dialog is declared last and so destroyed first: its findNext connection refers to the
    // other two members, which must outlive it.
    FakeMainWindow main;
    ScriptedDialogs dialogs;
    FindDialog dialog;
};

TEST_F(FindCommandTest, repeatedFindNextWalksThroughHitsThenReportsAndKeepsLastHit)
{
    main.selected = 0;
    dialog.findTextEdit->setText(QStringLiteral("rough"));
    dialog.matchCaseBox->setChecked(true); // case is ignored all the same

    dialog.findNextButton->click();
    EXPECT_EQ(main.selected, 3);
    EXPECT_TRUE(dialogs.messages.empty());

    dialogs.expectMessage(DialogButton::Ok);
    dialog.findNextButton->click();
    expectNotFoundMessage();
    EXPECT_EQ(main.selected, 3);
    EXPECT_TRUE(dialog.isVisible()); // the dialog stays open after a miss
}

TEST_F(FindCommandTest, upDirectionOfTheDialogSearchesAboveTheSelection)
{
    main.selected = 2;
    dialog.upButton->setChecked(true);
    dialog.findTextEdit->setText(QStringLiteral("file="));

    findInList(main, dialogs, dialog);
    EXPECT_EQ(main.selected, 1);

    dialogs.expectMessage(DialogButton::Ok);
    main.selected = 0;
    findInList(main, dialogs, dialog);
    expectNotFoundMessage();
    EXPECT_EQ(main.selected, 0);
}

TEST_F(FindCommandTest, doubleByteTextIsSearchedAsCodePage932)
{
    main.selected = -1;
    dialog.findTextEdit->setText(QStringLiteral("表 finish"));
    findInList(main, dialogs, dialog);
    EXPECT_EQ(main.selected, 2);
}

TEST_F(FindCommandTest, textWithCharacterOutsideCodePage932FindsNothing)
{
    main.selected = 1;
    dialog.findTextEdit->setText(QStringLiteral("O3000\u00E9")); // é has no code page 932 form
    dialogs.expectMessage(DialogButton::Ok);
    findInList(main, dialogs, dialog);
    expectNotFoundMessage();
    EXPECT_EQ(main.selected, 1);
}

TEST_F(FindCommandTest, searchTextGoesThroughTheListsCodec)
{
    main.lines = {
        "FILE=C:\\NC\\O1000.NC",
        "FILE=C:\\NC\\O\x85\x40.NC", // a raw byte 0x85, then "@"
        "FILE=C:\\NC\\O\xA0.NC",     // Windows' 0xA0
    };
    const struct {
        QString text;
        int hit; // -1: not found
    } cases[] = {
        // A raw byte's mark copied from the list finds its line, and only that one.
        {QStringLiteral("O") + QChar(static_cast<char16_t>(kRawByteBase + 0x85)), 1},
        {QStringLiteral("O") + QChar(0xF8F0) + QStringLiteral(".nc"), 2},
        // "¥" is no "": it finds nothing rather than every path.
        {QStringLiteral("\u00A5NC"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        main.selected = -1;
        // The record is emptied for each case because the size check below counts this case's
        // boxes alone: one for a miss, none for a hit.
        dialogs.messages.clear();
        if (c.hit < 0)
            dialogs.expectMessage(DialogButton::Ok);
        dialog.findTextEdit->setText(c.text);
        findInList(main, dialogs, dialog);
        EXPECT_EQ(main.selected, c.hit);
        EXPECT_EQ(dialogs.messages.size(), c.hit < 0 ? 1u : 0u);
    }
}

TEST_F(FindCommandTest, characterTheListShowsForTwoCodes_isFoundUnderBoth)
{
    // 纊 as the NEC-selected 0xED40 and as the IBM 0xFA5C, between lines without it.
    main.lines = {
        "FILE=C:\\NC\\A.NC",        "FILE=C:\\\xED\x40\\O1.NC", "FILE=C:\\NC\\B.NC",
        "FILE=C:\\\xFA\x5C\\O2.NC", "FILE=C:\\NC\\C.NC",
    };
    // Makes sure of the premise: apart from O1 and O2 both lines decode to the same text, so the
    // user cannot tell the two codes apart.
    ASSERT_EQ(decodeCp932(main.lines[1]),
              decodeCp932(main.lines[3]).replace(QStringLiteral("O2"), QStringLiteral("O1")));
    dialog.findTextEdit->setText(QStringLiteral("\u7E8A"));
    main.selected = -1;
    findInList(main, dialogs, dialog);
    EXPECT_EQ(main.selected, 1);
    findInList(main, dialogs, dialog);
    EXPECT_EQ(main.selected, 3);

    dialog.upButton->setChecked(true);
    findInList(main, dialogs, dialog);
    EXPECT_EQ(main.selected, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FindCommandTest, characterWrittenAsAnother_isTypedAsTheCodePagesOwnAndFindsItsLine)
{
    // 〜 (U+301C) is written 0x8160, which the list shows as ～ (U+FF5E); likewise the others.
    const struct {
        char16_t typed;
        char16_t own;
        const char* bytes;
    } cases[] = {
        {u'\u301C', u'\uFF5E', "\x81\x60"}, {u'\u2212', u'\uFF0D', "\x81\x7C"},
        {u'\u2014', u'\u2015', "\x81\x5C"}, {u'\u2016', u'\u2225', "\x81\x61"},
        {u'\u00A2', u'\uFFE0', "\x81\x91"}, {u'\u00A3', u'\uFFE1', "\x81\x92"},
        {u'\u00AC', u'\uFFE2', "\x81\xCA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.typed));
        // The bytes are joined at run time: in a single literal, the "1" after \x60 would be read
        // as part of the hex escape.
        main.lines = {"FILE=A.NC", std::string("FILE=B") + c.bytes + "1.NC"};
        main.selected = -1;
        dialog.findTextEdit->clear();
        // The text goes in as key events, one character at a time, because the replacement is
        // checked on typed input. Typing adds to what the field holds, hence the clear() above.
        for (const QChar unit : QStringLiteral("B") + QChar(c.typed) + QStringLiteral("1")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit));
            QApplication::sendEvent(dialog.findTextEdit, &key);
        }
        EXPECT_EQ(dialog.findTextEdit->text(),
                  QStringLiteral("B") + QChar(c.own) + QStringLiteral("1"));
        findInList(main, dialogs, dialog);
        EXPECT_EQ(main.selected, 1);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FindCommandTest, textAfterAStrayLeadByte_isFoundWhereTheListShowsIt)
{
    // 0xEE 0xEE is no character: the list shows a raw 0xEE, then 訒 (0xEE87), then "X.NC".
    main.lines = {"FILE=C:\\NC\\A.NC", "FILE=D:\\\xEE\xEE\x87X.NC", "FILE=C:\\NC\\B.NC"};
    ASSERT_EQ(decodeCp932(main.lines[1]),
              QStringLiteral("FILE=D:\\") + QChar(static_cast<char16_t>(kRawByteBase + 0xEE))
                  + QStringLiteral("\u8A12X.NC"));
    const QString cases[] = {
        QStringLiteral("\u8A12"),
        QStringLiteral("x.nc"),
        QStringLiteral("\u8A12X.NC"),
        QChar(static_cast<char16_t>(kRawByteBase + 0xEE)) + QStringLiteral("\u8A12"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        main.selected = -1;
        dialog.findTextEdit->setText(text);
        findInList(main, dialogs, dialog);
        EXPECT_EQ(main.selected, 1);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FindCommandTest, emptyListReportsNotFound)
{
    // With no lines and no selection the search must end in the usual box and leave the selection
    // at -1.
    main.lines.clear();
    main.selected = -1;
    dialog.findTextEdit->setText(QStringLiteral("NC"));
    dialogs.expectMessage(DialogButton::Ok);
    findInList(main, dialogs, dialog);
    expectNotFoundMessage();
    EXPECT_EQ(main.selected, -1);
}

} // namespace
} // namespace vorpel
