// How the join window reads each file it joins: the text up to the first NUL without a
// question; a text that comes out empty only after the format warning, over the main window;
// a file that cannot be read ends the join with its message.
#include "forms/JoinWindow.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QComboBox>
#include <filesystem>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;

const QString kFormatWarning = QStringLiteral("ファイル形式が違います。\nそのまま読み込みは可能です"
                                              "が、データの一部読み込めない可能性が有ります。\n"
                                              "読み込み開始は「はい(Y)」");

// Runs real joins through the window on files in the fixture's tree. TAIL.NC is a known good
// neighbour that shows whether the join went on past the file under test.
class JoinWindowReadingTest : public SecondaryWindowTest {
protected:
    // Joins C:\NC\T.NC, then C:\NC\TAIL.NC, into C:\OUT.NC through the window; returns the output.
    std::string join(const std::string& foundFiles = "C:\\NC\\T.NC;C:\\NC\\TAIL.NC;")
    {
        // An output left by the previous case would bring up the overwrite question and use up an
        // answer meant for another box. It could also pass for this case's result.
        std::filesystem::remove(hostC("OUT.NC"));
        writeC("NC/TAIL.NC", "tail\r\n");
        main.appState.FoundFiles = foundFiles;
        plus.show();
        plus.ComboBox1->setEditText(QStringLiteral("C:\\OUT.NC"));
        plus.Button1Click();
        plus.hide();
        // An empty result stands both for no output file and for an empty one.
        return existsC("OUT.NC") ? readC("OUT.NC") : std::string();
    }

    TPlusForm plus{main, *services};
};

TEST_F(JoinWindowReadingTest, readsTheWholeTextUpToTheFirstNulWithoutAsking)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string joined;
    };
    // The length 11 is given because a plain literal would end at its NUL. There "cd" is cut off
    // before its line end, and the join supplies one. In the double-byte case 0x5C is a trail byte
    // and must pass unchanged.
    const std::vector<Case> cases = {
        {"plain", "G00 X1\r\nM30\r\n", "G00 X1\r\nM30\r\n"},
        {"NUL after text", std::string("ab\r\ncd\0ef\r\n", 11), "ab\r\ncd\r\n"},
        {"double-byte text", "\x95\x5C\x83\x5C\r\n", "\x95\x5C\x83\x5C\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok); // the completion message, nothing before it
        writeC("NC/T.NC", c.bytes);
        EXPECT_EQ(join(), c.joined + "tail\r\n");
        ASSERT_EQ(dialogs.messages.size(), 1u);
    }
}

TEST_F(JoinWindowReadingTest, textThatComesOutEmpty_asksAndReadsLineByLineOnYes)
{
    struct Case {
        const char* name;
        std::string bytes;
        DialogButton answer;
        std::string joined;
    };
    // The leading NUL makes the text empty. After Yes, the line that starts with it and the blank
    // line add nothing, and the two "kept" lines remain.
    const std::string nulFirst("\0lost\r\n\r\nkept one\r\nkept two\r\n", 29);
    // The 600 bytes have no line end: they come out as 499 and 101, each closed with its own.
    const std::string longLine = std::string(1, '\0') + "\n" + std::string(600, 'x');
    const std::vector<Case> cases = {
        {"NUL first, Yes", nulFirst, DialogButton::Yes, "kept one\r\nkept two\r\n"},
        {"NUL first, No", nulFirst, DialogButton::No, ""},
        {"empty, Yes", "", DialogButton::Yes, ""},
        {"empty, No", "", DialogButton::No, ""},
        {"long line split at 499 bytes", longLine, DialogButton::Yes,
         std::string(499, 'x') + "\r\n" + std::string(101, 'x') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        writeC("NC/T.NC", c.bytes);
        // Two boxes in this order: the format warning, then the completion message. No leaves out
        // only this file; the join still finishes and keeps the tail.
        dialogs.expectMessage(c.answer);
        dialogs.expectMessage(DialogButton::Ok);

        // Nothing of the file before stays in its place.
        EXPECT_EQ(join("C:\\NC\\TAIL.NC;C:\\NC\\T.NC;"), "tail\r\n" + c.joined);

        ASSERT_EQ(dialogs.messages.size(), 2u);
        const MessageRequest& warning = dialogs.messages[0];
        EXPECT_EQ(warning.kind, MessageKind::WarningDialog);
        EXPECT_EQ(warning.text, kFormatWarning);
        EXPECT_EQ(warning.owner, &main.widget);
        EXPECT_EQ(warning.position, plus50(main.widget));
        EXPECT_THAT(warning.buttons, ElementsAre(DialogButton::Yes, DialogButton::No));
    }
}

TEST_F(JoinWindowReadingTest, unreadableFile_endsTheJoinWithItsPath)
{
    // A folder with a file's name: the path exists but cannot be read as a file, unlike GONE.NC,
    // which is missing altogether.
    tree.mkdir("c/NC/FOLDER.NC");
    for (const std::string path : {"C:\\NC\\GONE.NC", "C:\\NC\\FOLDER.NC"}) {
        SCOPED_TRACE(path);
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok);
        join(path + ";C:\\NC\\TAIL.NC;");
        // One message in all: the error ends the join, so no completion message follows even
        // though the readable TAIL.NC comes next in the list.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("ファイル ") + QString::fromStdString(path)
                      + QStringLiteral(" は開けません"));
    }
}

} // namespace
} // namespace vorpel::test
