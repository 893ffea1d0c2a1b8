/*
 * Drives the window that edits two user file types, each a name and a mask, and checks what
 * reaches the main window's state. The fixture fills that state; a test then either shows the
 * window and sends keys to its fields, or runs the menu command with a callback that plays the
 * user inside the window's event loop. State strings are CP932 bytes while the fields hold
 * QString, so expected values pass through cp932() before they are compared. Message boxes are
 * scripted: answers are queued before the action that raises a box, and the recorded messages are
 * read after it.
 */
#include "forms/UserTypesWindow.h"
#include "platform/Codec.h"
#include "platform/Services.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "tests/forms/FakeMainWindow.h"
#include "tests/support/qt/FakeScreenSaver.h"
#include "tests/support/qt/RecordingShellOpen.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorpel {
namespace {

using test::FakeMainWindow;
using test::ScriptedDialogs;

// A text that cannot be encoded fails the calling test through EXPECT, which does not stop it: the
// bytes are returned all the same and the test runs on.
std::string cp932(const QString& text)
{
    EncodeResult encoded = encodeCp932(text);
    EXPECT_TRUE(encoded.ok()) << text.toStdString();
    return encoded.bytes;
}

// sendEvent delivers the key synchronously, so its effects are there on return, and the widget
// gets it whether or not it has the focus. Leave text empty for keys that insert nothing, such as
// Enter or Backspace.
void pressKey(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

void typeText(QWidget* target, const QString& text)
{
    // The UTF-16 unit doubles as the key code. It equals Qt's constant for punctuation such as '/'
    // or ';' but not for small letters ('n' is 0x6E, Qt::Key_N is 0x4E); what a field inserts
    // comes from the text argument.
    for (const QChar c : text)
        pressKey(target, c.unicode(), QString(c));
}

class UserTypesWindowTest : public ::testing::Test {
protected:
    // The window is a member and so already built when this body runs. The values set here can
    // reach its fields only if it reads the state later, when it is shown.
    UserTypesWindowTest()
    {
        AppState& state = main.state();
        state.User1_Name = cp932(QStringLiteral("ＮＣ加工"));
        state.User1_Mask = "*.NC";
        state.User2_Name = cp932(QStringLiteral("ﾕｰｻﾞ2"));
        state.User2_Mask = "*.*";
        // The change and close tests expect to find this same 4 after the filter has been rebuilt.
        state.Mask_No = 4;
        // An old value without any of the entries the tests search for, so they pass only if
        // FilterText was built anew.
        state.FilterText = "stale";
    }

    // An answer left over means that a box the test counted on did not come up, which would go
    // unnoticed in a test that does not look at the messages.
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.unusedAnswers().toStdString();
    }

    // Runs the menu command; while the window is up, act plays the user's part.
    void runUserOp(const std::function<void()>& act)
    {
        // Queued before the command starts and fired by the event loop that runs while the window
        // is up; calling act() directly would run it before the window is shown.
        QTimer::singleShot(0, &user, [this, act] {
            act();
            // A window left open would keep the command from returning and hang the whole run.
            // Rejecting it turns that into an ordinary failure.
            if (user.isVisible()) {
                ADD_FAILURE() << "the window did not close";
                user.reject();
            }
        });
        runUserTypesCommand(main, user);
    }

    // setText sends no key events, so the checks tied to key presses do not run. A mask such as
    // "nc" therefore reaches the button's handler as it stands.
    void setFields(const QString& name1, const QString& mask1, const QString& name2,
                   const QString& mask2)
    {
        user.LabeledEdit1->setText(name1);
        user.LabeledEdit2->setText(mask1);
        user.LabeledEdit3->setText(name2);
        user.LabeledEdit4->setText(mask2);
    }

    // Looks for a run of bytes anywhere in the text: a test pins down the entries it names and
    // their order, and leaves the rest of the filter open.
    static bool contains(const std::string& text, const QString& part)
    {
        return text.find(cp932(part)) != std::string::npos;
    }

    // The order of these members matters: each is built from ones above it (files from system,
    // services from the fakes, user from main and services), and destruction runs in reverse, so
    // the window goes before what it refers to.
    PosixSystemCalls system;
    FileNamespace files{DriveMap::defaults("/nonexistent"), system};
    ScriptedDialogs dialogs;
    test::RecordingShellOpen shell;
    test::FakeScreenSaver screenSaver;
    Services services{dialogs, files, shell, screenSaver, ProgramLocation{}, Pacing::none()};
    FakeMainWindow main;
    TUser user{main, services};
};

TEST_F(UserTypesWindowTest, showingFillsFieldsAndSitsOnMainWindowCorner)
{
    // Moved off the origin first, so that a window merely left at (0, 0) does not pass the corner
    // check below.
    main.widget.move(137, 81);
    user.show();
    EXPECT_EQ(user.windowTitle(), QStringLiteral("ﾕｰｻﾞ定義"));
    EXPECT_EQ(user.frameGeometry().topLeft(), main.widget.frameGeometry().topLeft());
    EXPECT_EQ(user.size(), QSize(379, 173));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(user.minimumSize(), user.maximumSize());
    EXPECT_FALSE(user.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(user.LabeledEdit1->text(), QStringLiteral("ＮＣ加工"));
    EXPECT_EQ(user.LabeledEdit2->text(), QStringLiteral("*.NC"));
    EXPECT_EQ(user.LabeledEdit3->text(), QStringLiteral("ﾕｰｻﾞ2"));
    EXPECT_EQ(user.LabeledEdit4->text(), QStringLiteral("*.*"));
    user.reject();
}

TEST_F(UserTypesWindowTest, controlsStandAtDesignedPlacesInTabOrder)
{
    EXPECT_EQ(user.LabeledEdit1->geometry(), QRect(16, 32, 233, 20));
    EXPECT_EQ(user.LabeledEdit2->geometry(), QRect(256, 32, 105, 20));
    EXPECT_EQ(user.LabeledEdit3->geometry(), QRect(16, 80, 233, 20));
    // Narrower than the mask field above it (97 against 105), which ends this row at 256 + 97 =
    // 353, level with the right edge of Button3 (288 + 65).
    EXPECT_EQ(user.LabeledEdit4->geometry(), QRect(256, 80, 97, 20));
    EXPECT_EQ(user.Button1->geometry(), QRect(64, 128, 113, 25));
    EXPECT_EQ(user.Button2->geometry(), QRect(208, 128, 57, 25));
    EXPECT_EQ(user.Button3->geometry(), QRect(288, 128, 65, 25));
    const QWidget* order[] = {user.LabeledEdit1, user.LabeledEdit2, user.LabeledEdit3,
                              user.LabeledEdit4, user.Button1,      user.Button2,
                              user.Button3};
    // Seven controls give six neighbouring pairs. nextInFocusChain names the direct successor even
    // when that widget takes no focus, so a label slipped in between two of these would fail the
    // test.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << i;
}

TEST_F(UserTypesWindowTest, forbiddenCharacterInMaskFieldIsRefusedWithMessage)
{
    user.show();
    for (QLineEdit* field : {user.LabeledEdit2, user.LabeledEdit4}) {
        for (const QChar c : QStringLiteral("/:,;?<>|")) {
            // The field starts with text, so that a refused key can be told from one that clears
            // or replaces the content.
            field->setText(QStringLiteral("nc"));
            dialogs.messages.clear();
            // Queued before the key is sent, because the box comes up and is answered inside
            // typeText. Two fields times eight characters make sixteen boxes.
            dialogs.expectMessage(DialogButton::Ok);
            typeText(field, QString(c));
            EXPECT_EQ(field->text(), QStringLiteral("nc")) << QString(c).toStdString();
            // ASSERT rather than EXPECT, since front() on an empty list is undefined.
            ASSERT_EQ(dialogs.messages.size(), 1u) << QString(c).toStdString();
            const MessageRequest& box = dialogs.messages.front();
            EXPECT_EQ(box.kind, MessageKind::SystemBox);
            EXPECT_EQ(box.text, QStringLiteral("この文字は拡張子に使えません。\n/:,;?<>|"));
            EXPECT_EQ(box.caption, QStringLiteral("確認"));
            EXPECT_EQ(box.icon, MessageIcon::Error);
            EXPECT_EQ(box.buttons, std::vector<DialogButton>{DialogButton::Ok});
        }
    }
    user.reject();
}

TEST_F(UserTypesWindowTest, otherCharactersAndNameFieldsAcceptEveryKey)
{
    user.show();
    user.LabeledEdit2->clear();
    typeText(user.LabeledEdit2, QStringLiteral("n*c."));
    // A key that inserts no text has to get past the character check too: it turns "n*c." into
    // "n*c".
    pressKey(user.LabeledEdit2, Qt::Key_Backspace);
    EXPECT_EQ(user.LabeledEdit2->text(), QStringLiteral("n*c"));
    user.LabeledEdit1->clear();
    // The very characters that the mask fields refuse (';', '/', '|') are ordinary ones in a name.
    typeText(user.LabeledEdit1, QStringLiteral("a;b/c|d"));
    EXPECT_EQ(user.LabeledEdit1->text(), QStringLiteral("a;b/c|d"));
    EXPECT_TRUE(dialogs.messages.empty());
    user.reject();
}

TEST_F(UserTypesWindowTest, enterMovesFocusToChangeButtonAndCompletesMask)
{
    user.show();
    // typed is put into the field, after is what Enter must leave there. A mask gets just the part
    // it lacks: "nc" gains "*.", ".txt" gains "*".
    struct Case {
        QLineEdit* field;
        QString typed;
        QString after;
    };
    const Case cases[] = {
        {user.LabeledEdit1, QStringLiteral("nc"), QStringLiteral("nc")}, // names stay as typed
        {user.LabeledEdit3, QStringLiteral(".nc"), QStringLiteral(".nc")},
        {user.LabeledEdit2, QStringLiteral("nc"), QStringLiteral("*.nc")},
        {user.LabeledEdit4, QStringLiteral(".txt"), QStringLiteral("*.txt")},
    };
    for (const Case& c : cases) {
        c.field->setText(c.typed);
        c.field->setFocus();
        pressKey(c.field, Qt::Key_Return);
        EXPECT_EQ(c.field->text(), c.after) << c.field->objectName().toStdString();
        // focusWidget() is the window's own record of its focused child, so the check holds even
        // when the window is not the active one on the desktop.
        EXPECT_EQ(user.focusWidget(), user.Button1) << c.field->objectName().toStdString();
        EXPECT_TRUE(user.isVisible()); // Enter never presses a button of the window
    }
    EXPECT_EQ(main.state().User1_Mask, "*.NC"); // nothing stored before Button1

    // Enter in an empty mask field changes nothing.
    user.LabeledEdit2->clear();
    user.LabeledEdit2->setFocus();
    // Key_Enter is the numeric keypad's key, a different code from the Key_Return sent above.
    pressKey(user.LabeledEdit2, Qt::Key_Enter);
    EXPECT_EQ(user.LabeledEdit2->text(), QString());
    EXPECT_EQ(user.focusWidget(), user.LabeledEdit2);
    EXPECT_TRUE(user.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    user.reject();
}

// One row of the change test: what the user leaves in the fields, what the state must hold
// afterwards, and the filter entries built from those stored values rather than from the typed
// ones.
struct ChangeCase {
    const char* behaviour;
    QString fields[4]; // as typed: name 1, mask 1, name 2, mask 2
    QString stored[4];
    QString filterEntries; // third and fourth entries of FilterText
};

// gtest prints a failing case's parameter through this operator; without it the struct would
// appear as a dump of raw bytes. It has to stay in the struct's namespace to be found.
std::ostream& operator<<(std::ostream& out, const ChangeCase& c)
{
    return out << c.behaviour;
}

class UserTypesWindowChangeTest : public UserTypesWindowTest,
                                  public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(UserTypesWindowChangeTest, changeStoresCompletedValuesAndRebuildsFilter)
{
    const ChangeCase& c = GetParam();
    runUserOp([&] {
        setFields(c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
        user.Button1->click();
    });
    // Read after the command has returned, when both the storing and the filter rebuild are over.
    const AppState& state = main.state();
    EXPECT_EQ(state.User1_Name, cp932(c.stored[0]));
    EXPECT_EQ(state.User1_Mask, cp932(c.stored[1]));
    EXPECT_EQ(state.User2_Name, cp932(c.stored[2]));
    EXPECT_EQ(state.User2_Mask, cp932(c.stored[3]));
    // Entries have the form name(mask)|mask| and the user's two stand between the fixed ones. The
    // first case gives テキスト(*.txt)|*.TXT|NC(*.nc)|*.nc|旋盤(*.txt)|*.txt|すべて表示(*.*)|*.*|.
    EXPECT_TRUE(contains(state.FilterText,
                         QStringLiteral("テキスト(*.txt)|*.TXT|") + c.filterEntries
                             + QStringLiteral("すべて表示(*.*)|*.*|")))
        << decodeCp932(state.FilterText).toStdString();
    EXPECT_EQ(state.Mask_No, 4);
    EXPECT_TRUE(dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, UserTypesWindowChangeTest,
                         ::testing::Values(ChangeCase{"masks completed, names as typed",
                                                      {"NC", "nc", "旋盤", ".txt"},
                                                      {"NC", "*.nc", "旋盤", "*.txt"},
                                                      "NC(*.nc)|*.nc|旋盤(*.txt)|*.txt|"},
                                           ChangeCase{"empty fields get the window's defaults",
                                                      {"", "", "", ""},
                                                      {"ﾕｰｻﾞ定義1", "*.*", "ﾕｰｻﾞ定義2", "*.*"},
                                                      "ﾕｰｻﾞ定義1(*.*)|*.*|ﾕｰｻﾞ定義2(*.*)|*.*|"},
                                           ChangeCase{"complete masks and a lone asterisk",
                                                      {"A", "*.txt", "B", "*"},
                                                      {"A", "*.txt", "B", "*.*"},
                                                      "A(*.txt)|*.txt|B(*.*)|*.*|"}));

// The parameter is a pointer to a member of TUser that is itself a button pointer, so one test
// body can click either button of whichever window the fixture built.
class UserTypesWindowCloseTest : public UserTypesWindowTest,
                                 public ::testing::WithParamInterface<QPushButton * TUser::*> {};

TEST_P(UserTypesWindowCloseTest, cancelAndBackStoreNothingButRebuildFilter)
{
    // A copy, not a reference: a reference would follow the changes and the comparisons below
    // would hold whatever happened.
    const AppState before = main.state();
    runUserOp([&] {
        // Values whose storing would show: "x" would end up as "*.x", and the empty second name as
        // the window's default name.
        setFields(QStringLiteral("X"), QStringLiteral("x"), QString(), QString());
        (user.*GetParam())->click();
    });
    const AppState& state = main.state();
    EXPECT_EQ(state.User1_Name, before.User1_Name);
    EXPECT_EQ(state.User1_Mask, before.User1_Mask);
    EXPECT_EQ(state.User2_Name, before.User2_Name);
    EXPECT_EQ(state.User2_Mask, before.User2_Mask);
    EXPECT_EQ(state.Mask_No, 4);
    // The entries come from the state and not from the abandoned fields: ＮＣ加工 stands here, not X.
    EXPECT_TRUE(contains(state.FilterText, QStringLiteral("|ＮＣ加工(*.NC)|*.NC|ﾕｰｻﾞ2(*.*)|*.*|")))
        << decodeCp932(state.FilterText).toStdString();

    // Opening again shows the stored values, whichever button closed the window.
    runUserOp([&] {
        // The same window object is shown again, so without a refill this field would still say X
        // and the fourth would be empty.
        EXPECT_EQ(user.LabeledEdit1->text(), QStringLiteral("ＮＣ加工"));
        EXPECT_EQ(user.LabeledEdit4->text(), QStringLiteral("*.*"));
        user.Button3->click();
    });
}

INSTANTIATE_TEST_SUITE_P(Buttons, UserTypesWindowCloseTest,
                         ::testing::Values(&TUser::Button2, &TUser::Button3));

TEST_F(UserTypesWindowTest, cancelRefillsFieldsAtOnce)
{
    user.show();
    setFields(QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("Y"), QStringLiteral("y"));
    // The handler is called directly and the window is not shown again, so the old values can come
    // from nowhere but this call.
    user.Button2Click();
    EXPECT_FALSE(user.isVisible());
    EXPECT_EQ(user.LabeledEdit1->text(), QStringLiteral("ＮＣ加工"));
    EXPECT_EQ(user.LabeledEdit2->text(), QStringLiteral("*.NC"));
    EXPECT_EQ(user.LabeledEdit3->text(), QStringLiteral("ﾕｰｻﾞ2"));
    EXPECT_EQ(user.LabeledEdit4->text(), QStringLiteral("*.*"));
}

TEST_F(UserTypesWindowTest, characterOutsideCodePage932IsRefusedAndNothingStored)
{
    user.show();
    const AppState before = main.state();
    // Only the second name holds a character that CP932 lacks (é). The first name and mask could
    // be encoded, so storing field by field would leave "new" in the state before the failure is
    // noticed.
    setFields(QStringLiteral("new"), QStringLiteral("nc"), QStringLiteral("ab\u00E9"), QString());
    dialogs.expectMessage(DialogButton::Ok);
    user.Button1Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages.front().text.contains(QStringLiteral("\u00E9")))
        << dialogs.messages.front().text.toStdString();
    // The window stays up with the typed text, so the user can correct the one character.
    EXPECT_TRUE(user.isVisible());
    EXPECT_EQ(user.LabeledEdit2->text(), QStringLiteral("nc")); // not completed either
    EXPECT_EQ(main.state().User1_Name, before.User1_Name);
    EXPECT_EQ(main.state().User1_Mask, before.User1_Mask);
    EXPECT_EQ(main.state().User2_Name, before.User2_Name);
    user.reject();
}

} // namespace
} // namespace vorpel
