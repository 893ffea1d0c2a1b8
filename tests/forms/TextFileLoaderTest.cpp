#include "core/TextBuffer.h"
#include "forms/TextFileLoader.h"
#include "tests/forms/BatchWindowFixture.h"

#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;

const QString kFormatWarning = QStringLiteral(
    "ファイル形式が違います。\nそのまま読み込みは可能ですが、データの一部読み込めない可能性が有ります。\n"
    "読み込み開始は「はい(Y)」");

class TextFileLoaderTest : public BatchWindowTest {
protected:
    void load(const std::string& path)
    {
        loadTextFileInto(buffer, path, *services, main.widget, main.appState.LastAnswer);
    }
    TextBuffer buffer;
};

TEST_F(TextFileLoaderTest, readsTheWholeTextUpToTheFirstNulWithoutAsking)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", "G00 X1\r\nM30\r\n", "G00 X1\r\nM30\r\n"},
        {"NUL after text", std::string("ab\r\ncd\0ef\r\n", 11), "ab\r\ncd"},
        {"double-byte text", "\x95\x5C\x83\x5C\r\n", "\x95\x5C\x83\x5C\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer.setText("previous");
        writeC("NC/T.NC", c.bytes);
        load("C:\\NC\\T.NC");
        EXPECT_EQ(buffer.text(), c.text);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TextFileLoaderTest, textThatComesOutEmpty_asksAndReadsLineByLineOnYes)
{
    struct Case {
        const char* name;
        std::string bytes;
        DialogButton answer;
        std::string text;
        int lastAnswer;
    };
    const std::string nulFirst("\0lost\r\n\r\nkept one\r\nkept two\r\n", 29);
    const std::string longLine = std::string(1, '\0') + "\n" + std::string(600, 'x');
    const std::vector<Case> cases = {
        {"NUL first, Yes", nulFirst, DialogButton::Yes, "kept one\r\nkept two\r\n", 6},
        {"NUL first, No", nulFirst, DialogButton::No, "", 7},
        {"empty, Yes", "", DialogButton::Yes, "", 6},
        {"empty, No", "", DialogButton::No, "", 7},
        {"long line split at 499 bytes", longLine, DialogButton::Yes,
         std::string(499, 'x') + "\r\n" + std::string(101, 'x') + "\r\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        buffer.setText("previous");
        main.appState.LastAnswer = 0;
        writeC("NC/T.NC", c.bytes);
        dialogs.expectMessage(c.answer);

        load("C:\\NC\\T.NC");

        EXPECT_EQ(buffer.text(), c.text);
        EXPECT_EQ(main.appState.LastAnswer, c.lastAnswer);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const MessageRequest& warning = dialogs.messages[0];
        EXPECT_EQ(warning.kind, MessageKind::WarningDialog);
        EXPECT_EQ(warning.text, kFormatWarning);
        EXPECT_EQ(warning.owner, &main.widget);
        EXPECT_EQ(warning.position, plus50(main.widget));
        EXPECT_THAT(warning.buttons, ElementsAre(DialogButton::Yes, DialogButton::No));
    }
}

TEST_F(TextFileLoaderTest, unreadableFile_throwsCannotOpenWithItsPath)
{
    tree.mkdir("c/NC/FOLDER.NC");
    for (const std::string path : {"C:\\NC\\GONE.NC", "C:\\NC\\FOLDER.NC"}) {
        SCOPED_TRACE(path);
        try {
            load(path);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.messageTemplate(), "ファイル %s は開けません");
            EXPECT_EQ(error.path(), path);
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace vorpel::test
