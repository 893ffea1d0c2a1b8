/*
 * Checks two ways of reading a text file: whole into a TextBuffer, and streamed piece by piece
 * into a JoinSink. Either way the text ends at the first NUL, and when that leaves nothing, a
 * Yes/No warning decides between a line-by-line read and an empty result. The whole-file read is
 * pinned against literal bytes first, then serves as the yardstick for the streamed one. An answer
 * has to be scripted before each read that asks, and it comes back in main.appState.LastAnswer,
 * which both reads share.
 */
#include "forms/TextFileLoader.h"
#include "core/JoinRules.h"
#include "core/TextBuffer.h"
#include "system/JoinFiles.h"
#include "tests/forms/BatchWindowFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;
// Literals with the s suffix: a fixture with a NUL inside is as long as it is written.
using namespace std::string_literals;

const QString kFormatWarning = QStringLiteral("ファイル形式が違います。\nそのまま読み込みは可能です"
                                              "が、データの一部読み込めない可能性が有ります。\n"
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
    // A NUL cuts the text where it stands, with no line end added: "ab\r\ncd\0ef\r\n" gives
    // "ab\r\ncd". In the double-byte case the second byte of each pair is 0x5C, the code of a
    // backslash, and must come through unchanged.
    const std::vector<Case> cases = {
        {"plain", "G00 X1\r\nM30\r\n", "G00 X1\r\nM30\r\n"},
        {"NUL after text", "ab\r\ncd\0ef\r\n"s, "ab\r\ncd"},
        {"double-byte text", "\x95\x5C\x83\x5C\r\n", "\x95\x5C\x83\x5C\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old text in the buffer shows that a load replaces the contents instead of adding to
        // them.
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
    // The length is given because a plain literal would end at its leading NUL. The line-by-line
    // read drops the line that starts with NUL and the blank one after it, so only the two kept
    // lines remain.
    const std::string nulFirst("\0lost\r\n\r\nkept one\r\nkept two\r\n", 29);
    // The leading NUL forces the question; the 600 letters then come back as lines of 499 and 101,
    // each ended with CR LF although the file ends without one.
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
        // Neither answer is 0 (Yes gives 6, No gives 7), so a value left by the previous case
        // cannot pass for this one's.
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
    // A folder under a program's name exists but cannot be read as a file; it must give the same
    // error as a missing file.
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

// Every piece appended, and the largest of them.
class CollectingSink : public JoinSink {
public:
    void append(std::string piece) override
    {
        largestPiece = std::max(largestPiece, piece.size());
        text += piece;
    }
    // Nothing is handed back for reuse, as append keeps its own copy of the text.
    std::string recycledBuffer() override { return {}; }

    std::string text;
    std::size_t largestPiece = 0;
};

// The join streams each file in pieces of a megabyte: for every kind of file, and line ends
// falling on the boundary of two pieces, it writes exactly what the whole-file read into the
// buffer would have written (an unterminated last line ended, as for every joined file), asks the same question, and holds no piece larger than a megabyte
// or so.
TEST_F(TextFileLoaderTest, appendTextFile_writesWhatTheBufferWouldInPiecesOfBoundedSize)
{
    constexpr std::size_t kMiB = 1 << 20;
    // The CR is byte 1,048,576, the last of the first megabyte, and its LF opens the second, so
    // the pair must still count as one line end.
    std::string crOnBoundary(kMiB - 1, 'a');
    crOnBoundary += "\r\nnext\rlone\nlf";
    std::string nulInSecondPiece(kMiB + 10, 'b');
    nulInSecondPiece[kMiB + 5] = '\0';
    std::string binaryLarge(3 * kMiB, 'c');
    binaryLarge[0] = '\0';
    // Every 1000th byte becomes CR, NUL or LF in turn (1000 CR, 2000 NUL, 3000 LF), and the 999
    // letters between them exceed the 499-byte line split.
    for (std::size_t i = 1000; i < binaryLarge.size(); i += 1000)
        binaryLarge[i] = (i / 1000) % 3 == 0 ? '\n' : (i / 1000) % 3 == 1 ? '\r' : '\0';
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<DialogButton> answer; // the format warning's, when it is asked
    };
    const std::vector<Case> cases = {
        {"plain", "G00 X1\r\nM30\r\n", std::nullopt},
        {"lone LF and CR", "a\nb\rc", std::nullopt},
        {"NUL after text", "ab\r\ncd\0ef\r\n"s, std::nullopt},
        {"CR LF across two pieces", crOnBoundary, std::nullopt},
        {"NUL in the second piece", nulInSecondPiece, std::nullopt},
        {"several pieces", std::string(2 * kMiB + 3, 'd') + "\n", std::nullopt},
        {"NUL first, Yes", "\0lost\r\n\r\nkept\r\n"s, DialogButton::Yes},
        {"NUL first, No", "\0lost\r\nkept\r\n"s, DialogButton::No},
        {"empty, Yes", "", DialogButton::Yes},
        {"binary of several pieces, Yes", binaryLarge, DialogButton::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeC("NC/T.NC", c.bytes);

        dialogs.messages.clear();
        if (c.answer)
            dialogs.expectMessage(*c.answer);
        load("C:\\NC\\T.NC");
        // What the join writes for the file read whole: the buffer's text, its last line ended.
        std::string whole = buffer.plainText();
        endLastLine(whole);
        // Saved now, because the streamed read writes to the same LastAnswer.
        const int wholeAnswer = main.appState.LastAnswer;
        const std::size_t wholeQuestions = dialogs.messages.size();

        dialogs.messages.clear();
        main.appState.LastAnswer = 0;
        if (c.answer)
            dialogs.expectMessage(*c.answer);
        CollectingSink sink;
        appendTextFile(sink, "C:\\NC\\T.NC", *services, main.widget, main.appState.LastAnswer);

        EXPECT_EQ(sink.text, whole);
        EXPECT_EQ(dialogs.messages.size(), wholeQuestions);
        // Without a question, wholeAnswer is only what LastAnswer held before, so there is nothing
        // to compare.
        if (c.answer) {
            EXPECT_EQ(main.appState.LastAnswer, wholeAnswer);
        }
        // The "several pieces" case has 2 MiB + 3 letters before its line end, one more than this
        // limit, so passing that file on in one piece fails here.
        EXPECT_LE(sink.largestPiece, 2 * kMiB + 2);
    }
}

} // namespace
} // namespace vorpel::test
