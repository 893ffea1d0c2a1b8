#include "core/TextPreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpel {
namespace {

using namespace std::string_literals;

// A buffer of n bytes of 'a' with a NUL at the 1-based position nulAt (0 = none).
std::string bytesWithNulAt(std::size_t n, std::size_t nulAt)
{
    std::string bytes(n, 'a');
    if (nulAt != 0)
        bytes[nulAt - 1] = '\0';
    return bytes;
}

TEST(IsTextFile, onlyANulAmongTheFirstHundredBytesMakesABinaryFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool text;
    } cases[] = {
        {"empty", "", true},
        {"plain text", "FILE=C:\\NC\\A.NC\r\n", true},
        {"NUL first", bytesWithNulAt(10, 1), false},
        {"NUL as the 100th byte", bytesWithNulAt(200, 100), false},
        {"NUL as the 101st byte", bytesWithNulAt(200, 101), true},
        {"NUL as the last of a short file", bytesWithNulAt(5, 5), false},
        {"bytes above 127 and controls", "\x95\x5c\x83\x5c\xff\x80\x01\x1a\x7f\t"s, true},
        {"Shift-JIS text", "\x83\x65\x83\x4c\x83\x58\x83\x67"s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTextFile(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text) << c.name;
}

TEST(IsTextFile, looksOnlyAtTheGivenLength)
{
    const std::string bytes = "ab\0cd"s;
    EXPECT_TRUE(IsTextFile(bytes.data(), 2));
    EXPECT_FALSE(IsTextFile(bytes.data(), 3));
    EXPECT_TRUE(IsTextFile(bytes.data(), 0));
    EXPECT_TRUE(IsTextFile(nullptr, 0));
}

TEST(PreviewLines, splitsAtEveryKindOfLineBreak)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {"", ""}},
        // A line ending in a lone CR at the very end of the cut.
        {"a\r", {"a", ""}},
        // Shift-JIS bytes pass unchanged; trail bytes 0x5C and 0x7C are no separators here.
        {"\x95\x5c\x83\x5c|x", {"\x95\x5c\x83\x5c|x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewLines(c.bytes), c.lines) << c.bytes;
}

TEST(PreviewLines, endsAtTheFirstNul)
{
    std::string bytes = bytesWithNulAt(150, 101);
    bytes.replace(50, 2, "\r\n");
    const auto lines = previewLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(50, 'a'));
    EXPECT_EQ(lines[1], std::string(48, 'a')); // bytes 53..100, the NUL is byte 101
    EXPECT_EQ(previewLines("x\r\n\0y\r\nz"s), (std::vector<std::string>{"x", ""}));
}

} // namespace
} // namespace vorpel
