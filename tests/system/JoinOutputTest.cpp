/*
 * Writes joined output into a temporary folder through test system calls that can run out of
 * space, fail a close and record the writebacks asked for. Tests append texts, end the output with
 * close() or by leaving its scope, then compare the file's bytes with what was appended. The file
 * is opened at the host path, while errors name the C: path handed to the constructor as its third
 * argument.
 */
#include "system/JoinOutput.h"

#include "core/FileError.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {
namespace {

// Texts of different sizes, some larger than one write, each recognisable.
std::vector<std::string> sampleTexts()
{
    std::vector<std::string> texts;
    // A single byte and an empty text sit among the large ones, so small and zero-length appends
    // are tried between big writes.
    for (std::size_t size : {1u, 300'000u, 0u, 70'000u, 600'001u, 5u}) {
        std::string text(size, ' ');
        // The step of 7 visits all 26 letters before repeating, and the text's index shifts the
        // start: the first text begins with A, the second with B, I, P. Two texts therefore differ
        // at the same offset.
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('A' + (i * 7 + texts.size()) % 26);
        texts.push_back(std::move(text));
    }
    return texts;
}

class JoinOutputTest : public ::testing::Test {
protected:
    std::string outputPath() const { return (tree.root() / "JOINED.NC").string(); }

    test::TempTree tree;
    test::FaultySystemCalls disk;
};

TEST_F(JoinOutputTest, writesEveryTextInOrder_replacingTheOldFile)
{
    tree.write("JOINED.NC", "an older and longer output that must not survive");
    std::string expected;
    {
        JoinOutput output(disk, outputPath(), "C:\\JOINED.NC");
        for (const std::string& text : sampleTexts()) {
            expected += text;
            std::string buffer = output.recycledBuffer();
            EXPECT_TRUE(buffer.empty());
            buffer.assign(text);
            output.append(std::move(buffer));
        }
        output.close();
    }
    EXPECT_TRUE(tree.read("JOINED.NC") == expected);
}

// An output that replaces older contents is stored as it is written, so that closing it does
// not wait for the whole file; a new output is left to the system.
TEST_F(JoinOutputTest, replacedOutput_isHandedToTheDiskAsItIsWritten)
{
    using Parts = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    const struct {
        const char* before; // nullptr: no file yet
        // Offset and length of each range: 4 bytes of a1 CR LF at 0, then 6 bytes of b1b2 CR LF at
        // 4. The empty append adds no range, and an existing but empty file counts as new.
        Parts writebacks;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {"old output", {{0, 4}, {4, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "(none)");
        // The previous case left its output here, which would count as older contents.
        std::filesystem::remove(outputPath());
        if (c.before)
            tree.write("JOINED.NC", c.before);
        disk.writebacks.clear();
        JoinOutput output(disk, outputPath(), "C:\\JOINED.NC");
        output.append("a1\r\n");
        output.append("");
        output.append("b1b2\r\n");
        output.close();
        EXPECT_EQ(disk.writebacks, c.writebacks);
        EXPECT_EQ(tree.read("JOINED.NC"), "a1\r\nb1b2\r\n");
    }
}

TEST_F(JoinOutputTest, leftWithoutClose_stillWritesWhatWasAppended)
{
    // A join ended by an unreadable input keeps the files before it.
    {
        // The block ends before the file is read, so the destructor must finish the writing.
        JoinOutput output(disk, outputPath(), "C:\\JOINED.NC");
        output.append("a1\r\n");
        output.append("b1\r\n");
    }
    EXPECT_EQ(tree.read("JOINED.NC"), "a1\r\nb1\r\n");
}

TEST_F(JoinOutputTest, fullDisk_isReportedAndNothingIsWrittenAfterIt)
{
    const std::vector<std::string> texts = sampleTexts();
    std::string all;
    for (const std::string& text : texts)
        all += text;
    // The first three texts take 1 + 300,000 + 0 bytes, so space runs out 49,999 bytes into the
    // 70,000-byte text.
    disk.diskSpace = 350'000; // full inside the second large text

    std::optional<FileError> reported;
    // The error may surface in an append or at close(), so both are inside the try.
    try {
        JoinOutput output(disk, outputPath(), "C:\\JOINED.NC");
        for (const std::string& text : texts)
            output.append(text);
        output.close();
    } catch (const FileError& error) {
        reported = error;
    }

    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->messageTemplate(), "%s に書き込めません");
    EXPECT_EQ(reported->path(), "C:\\JOINED.NC");
    EXPECT_EQ(reported->cause(), ENOSPC);
    EXPECT_TRUE(tree.read("JOINED.NC") == all.substr(0, 350'000));
}

TEST_F(JoinOutputTest, failedOpenOrClose_isReportedWithItsCause)
{
    // The folder MISSING does not exist, so the constructor itself must throw.
    EXPECT_THROW(JoinOutput(disk, (tree.root() / "MISSING/OUT.NC").string(), "C:\\MISSING\\OUT.NC"),
                 FileError);

    disk.closeError = EIO;
    JoinOutput output(disk, outputPath(), "C:\\JOINED.NC");
    output.append("a1\r\n");
    try {
        output.close();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), EIO);
    }
}

} // namespace
} // namespace vorpel
