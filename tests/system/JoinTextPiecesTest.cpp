// The join streams each file in pieces of a megabyte: for every kind of file, and line ends
// falling on the boundary of two pieces, it writes exactly what the whole-file read into the
// text buffer would have written (an unterminated last line ended, as for every joined file),
// asks the same question, and holds no piece larger than a megabyte or so.
#include "system/JoinFiles.h"

#include "core/JoinRules.h"
#include "core/TextBuffer.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/WholeFileJoinText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorpel::test {
namespace {

// Literals with the s suffix: a fixture with a NUL inside is as long as it is written.
using namespace std::string_literals;

// Every piece appended, and the largest of them.
class CollectingSink : public JoinSink {
public:
    void append(std::string piece) override
    {
        largestPiece = std::max(largestPiece, piece.size());
        text += piece;
    }
    std::string recycledBuffer() override { return {}; }

    std::string text;
    std::size_t largestPiece = 0;
};

TEST(JoinTextPiecesTest, appendJoinText_writesWhatTheBufferWouldInPiecesOfBoundedSize)
{
    constexpr std::size_t kMiB = 1 << 20;
    std::string crOnBoundary(kMiB - 1, 'a');
    crOnBoundary += "\r\nnext\rlone\nlf";
    std::string nulInSecondPiece(kMiB + 10, 'b');
    nulInSecondPiece[kMiB + 5] = '\0';
    std::string binaryLarge(3 * kMiB, 'c');
    binaryLarge[0] = '\0';
    for (std::size_t i = 1000; i < binaryLarge.size(); i += 1000)
        binaryLarge[i] = (i / 1000) % 3 == 0 ? '\n' : (i / 1000) % 3 == 1 ? '\r' : '\0';
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<bool> readAnyway; // the answer to the format warning, when it is asked
    };
    const std::vector<Case> cases = {
        {"plain", "G00 X1\r\nM30\r\n", std::nullopt},
        {"lone LF and CR", "a\nb\rc", std::nullopt},
        {"NUL after text", "ab\r\ncd\0ef\r\n"s, std::nullopt},
        {"CR LF across two pieces", crOnBoundary, std::nullopt},
        {"NUL in the second piece", nulInSecondPiece, std::nullopt},
        {"several pieces", std::string(2 * kMiB + 3, 'd') + "\n", std::nullopt},
        {"NUL first, Yes", "\0lost\r\n\r\nkept\r\n"s, true},
        {"NUL first, No", "\0lost\r\nkept\r\n"s, false},
        {"empty, Yes", "", true},
        {"binary of several pieces, Yes", binaryLarge, true},
    };
    TempTree tree;
    PosixSystemCalls sys;
    DriveMap drives;
    drives.set('C', tree.root().string());
    const FileNamespace files(drives, sys);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.write("T.NC", c.bytes);

        int wholeQuestions = 0;
        TextBuffer buffer;
        loadJoinText(buffer, files, "C:\\T.NC", [&] {
            ++wholeQuestions;
            return c.readAnyway.value_or(false);
        });
        // What the join writes for the file read whole: the buffer's text, its last line ended.
        std::string whole = buffer.plainText();
        endLastLine(whole);

        int questions = 0;
        CollectingSink sink;
        appendJoinText(sink, files, "C:\\T.NC", [&] {
            ++questions;
            return c.readAnyway.value_or(false);
        });

        EXPECT_EQ(sink.text, whole);
        EXPECT_EQ(questions, wholeQuestions);
        EXPECT_EQ(questions, c.readAnyway ? 1 : 0);
        EXPECT_LE(sink.largestPiece, 2 * kMiB + 2);
    }
}

} // namespace
} // namespace vorpel::test
