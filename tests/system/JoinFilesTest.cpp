#include "system/JoinFiles.h"

#include "core/FileError.h"
#include "core/JoinRules.h"
#include "core/TextBuffer.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/JoinOutput.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/WholeFileJoinText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {
namespace {

constexpr std::size_t kPiece = kJoinPiece;

// CR LF lines of NC text, exactly size bytes, the last line ended.
std::string crLfText(std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "N" + std::to_string(line) + " G01 X1.5\r\n";
    text.resize(size);
    text[size - 2] = '\r';
    text[size - 1] = '\n';
    if (size >= 3 && text[size - 3] == '\r')
        text[size - 3] = 'X';
    return text;
}

struct Input {
    const char* name;
    std::string bytes;
    bool readAnyway = false; // the answer when the text comes out empty
};

std::vector<Input> inputs()
{
    std::string crOnPieceEnd = crLfText(2 * kPiece);
    crOnPieceEnd[kPiece - 2] = 'X';
    crOnPieceEnd[kPiece - 1] = '\r';
    crOnPieceEnd[kPiece] = '\n';
    std::string nulAfterCleanPiece = crLfText(2 * kPiece);
    nulAfterCleanPiece[kPiece + 100] = '\0';
    std::string cleanThenLfOnly = crLfText(kPiece) + std::string(kPiece, 'a') + "\nb\nc";
    // A piece ending in a CR whose LF never comes, then clean text: the held CR comes first.
    std::string loneCrThenClean = std::string(kPiece - 1, 'a') + "\r" + crLfText(kPiece);
    std::string nulFirst = crLfText(kPiece + 10);
    nulFirst[0] = '\0';
    return {
        {"clean CR LF of several pieces", crLfText(2 * kPiece + kPiece / 2)},
        {"LF only", "G00 X1\nG01 Y2\nM30\n"},
        {"lone CR", "G00 X1\rM30\r\n"},
        {"CR LF split where a piece ends", crOnPieceEnd},
        {"NUL after a clean piece", nulAfterCleanPiece},
        {"NUL in the first piece", std::string("ab\r\ncd\0ef\r\n", 11)},
        {"no final line end", crLfText(kPiece + 50) + "M30"},
        {"clean piece, then LF only", cleanThenLfOnly},
        {"lone CR at a piece end, then clean", loneCrThenClean},
        {"empty, read anyway", "", true},
        {"NUL first, read anyway", nulFirst, true},
        {"NUL first, not read", nulFirst, false},
    };
}

// What the join writes for a file read whole into the text buffer, its last line ended.
std::string wholeFileJoin(const FileNamespace& files, const std::string& path, bool readAnyway)
{
    TextBuffer buffer;
    test::loadJoinText(buffer, files, path, [&] { return readAnyway; });
    std::string text = buffer.plainText();
    endLastLine(text);
    return text;
}

class JoinKernelCopyTest : public ::testing::Test {
protected:
    JoinKernelCopyTest()
    {
        drives.set('C', tree.root().string());
        disk.kernelCopy = true;
    }

    // Joins the file at C:\IN.NC, then C:\TAIL.NC, into OUT.NC through the join's output file.
    std::string join(bool readAnyway)
    {
        const FileNamespace files(drives, disk);
        {
            JoinOutput output(disk, (tree.root() / "OUT.NC").string(), "C:\\OUT.NC");
            appendJoinText(output, files, "C:\\IN.NC", [&] { return readAnyway; });
            appendJoinText(output, files, "C:\\TAIL.NC", [] { return false; });
            output.close();
        }
        return tree.read("OUT.NC");
    }
    // The error the join stops with, if any.
    std::optional<FileError> joinFailure()
    {
        try {
            join(false);
        } catch (const FileError& error) {
            return error;
        }
        return std::nullopt;
    }
    std::string expected(bool readAnyway)
    {
        const FileNamespace files(drives, disk);
        return wholeFileJoin(files, "C:\\IN.NC", readAnyway)
            + wholeFileJoin(files, "C:\\TAIL.NC", false);
    }

    test::TempTree tree;
    test::FaultySystemCalls disk;
    DriveMap drives;
};

// Unchanged pieces copied inside the kernel, or read from the input again and written wherever
// the kernel declines (another file system, an old kernel) part way through or stops short: the
// output is the same bytes as the whole-file join's every time.
TEST_F(JoinKernelCopyTest, everyWayOfCopying_writesTheBytesOfTheWholeFileJoin)
{
    tree.write("TAIL.NC", "M30\r\n");
    struct Way {
        const char* name;
        std::function<void(test::FaultySystemCalls&)> set;
    };
    const std::vector<Way> ways = {
        {"kernel copies", [](test::FaultySystemCalls&) {}},
        {"kernel declines", [](test::FaultySystemCalls& d) { d.kernelCopy = false; }},
        {"EXDEV after 100 bytes",
         [](test::FaultySystemCalls& d) {
             d.rangeCopyBudget = 100;
             d.rangeCopyError = EXDEV;
         }},
        {"EOPNOTSUPP at once",
         [](test::FaultySystemCalls& d) {
             d.rangeCopyBudget = 0;
             d.rangeCopyError = EOPNOTSUPP;
         }},
        {"input cut short after 1000 bytes",
         [](test::FaultySystemCalls& d) { d.rangeCopyBudget = 1000; }},
        {"input grown since it was measured",
         [this](test::FaultySystemCalls& d) {
             d.claimedSizes[(tree.root() / "IN.NC").string()] = 10;
         }},
    };
    for (const Input& input : inputs()) {
        tree.write("IN.NC", input.bytes);
        const std::string want = expected(input.readAnyway);
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(input.name) + " / " + way.name);
            disk = test::FaultySystemCalls();
            disk.kernelCopy = true;
            way.set(disk);
            const std::string got = join(input.readAnyway);
            EXPECT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want);
        }
    }
}

TEST_F(JoinKernelCopyTest, cleanCrLfText_isCopiedInsideTheKernel_convertedTextIsNot)
{
    tree.write("TAIL.NC", "M30\n");
    tree.write("IN.NC", crLfText(2 * kPiece));
    EXPECT_TRUE(join(false) == expected(false));
    EXPECT_GT(disk.rangeCopyCalls, 0);

    disk.rangeCopyCalls = 0;
    std::string lfOnly;
    while (lfOnly.size() < 2 * kPiece)
        lfOnly += "G01 X1\n";
    tree.write("IN.NC", lfOnly);
    EXPECT_TRUE(join(false) == expected(false));
    EXPECT_EQ(disk.rangeCopyCalls, 0);
}

TEST_F(JoinKernelCopyTest, inputCutShortAfterItWasRead_isReportedAsThatInputsFailure)
{
    // The piece was read and checked, but by the time it is written the input no longer holds
    // it: nothing else does, so the join must fail rather than leave it out or make it up.
    tree.write("TAIL.NC", "M30\r\n");
    tree.write("IN.NC", crLfText(kPiece));
    disk.rangeCopyBudget = 1000;
    disk.positionalReadsFindTheEnd = true;
    const std::optional<FileError> reported = joinFailure();
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->messageTemplate(), FileError::cannotOpen("", 0).messageTemplate());
    EXPECT_EQ(reported->path(), "C:\\IN.NC");
    // What was copied before stays; nothing of the input's lost part and nothing after it.
    EXPECT_EQ(tree.read("OUT.NC"), crLfText(kPiece).substr(0, 1000));
}

TEST_F(JoinKernelCopyTest, failedKernelCopy_isReportedAsAFailedWrite)
{
    tree.write("TAIL.NC", "M30\r\n");
    tree.write("IN.NC", crLfText(kPiece));
    disk.rangeCopyBudget = 10;
    disk.rangeCopyError = ENOSPC;
    const std::optional<FileError> reported = joinFailure();
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->messageTemplate(), "%s に書き込めません");
    EXPECT_EQ(reported->path(), "C:\\OUT.NC");
    EXPECT_EQ(reported->cause(), ENOSPC);
}

} // namespace
} // namespace vorpel
