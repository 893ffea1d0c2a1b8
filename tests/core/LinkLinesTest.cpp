#include "core/LinkLines.h"

#include "core/LinkText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {
namespace {

using namespace std::string_view_literals;

std::vector<std::string> shownOf(const std::vector<std::string>& raw)
{
    std::vector<std::string> shown;
    for (const std::string& line : raw)
        shown.push_back(shownLine(line));
    return shown;
}

// The offsets must give exactly what splitting into strings gives, for every kind of break,
// for NUL bytes and lead bytes next to breaks, and the shown view exactly shownLine per line.
TEST(LinkLines, fileBytes_giveTheLinesOfSplitLinesAndTheirShownForm)
{
    const std::string_view cases[] = {
        ""sv,
        "a"sv,
        "a\r\nb\r\n"sv,
        "a\nb"sv,
        "a\rb\r"sv,
        "a\r\nb\nc\rd"sv,
        "a\r\n\r\nb"sv,
        "a\n\n"sv,
        "\r\n"sv,
        "\n"sv,
        "\r"sv,
        "\r\r"sv,
        "\n\r"sv,
        "a\n\rb"sv,
        "a\r\r\nb"sv,
        "a\0b\r\nc"sv,
        "a\r\n\0b"sv,
        "\0abc"sv,
        "a\r\0\nb"sv,
        "\t x \r\n;c"sv,
        "\x95\r\nb\x95\nc"sv,
        "\x95\x5C\r\n"sv,
        "a\tb\r\nno tab\r\n\t\r\n"sv,
    };
    for (const std::string_view bytes : cases) {
        const std::vector<std::string> raw = splitLines(bytes);
        const LinkLines lines = LinkLines::fromFileBytes(std::string(bytes));
        EXPECT_EQ(lines.toVector(), raw) << std::string(bytes);
        EXPECT_EQ(lines.withTabsExpanded().toVector(), shownOf(raw)) << std::string(bytes);
    }
}

// Every mixture of breaks, TABs, NULs and lead bytes over many lines (past the groups of 64
// lines that index the expanded ones), against the string-per-line split.
TEST(LinkLines, generatedTexts_agreeWithSplitLinesLineForLine)
{
    const char alphabet[] = {'a', '\r', '\n', '\t', '\x95', '\x5C', ' ', '\0'};
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int length = round * 7 % 1500;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // NUL rarely, so most texts run to their end.
            const std::uint32_t pick = (seed >> 16) % 64;
            bytes += pick == 63 ? '\0' : alphabet[pick % 7];
        }
        const std::vector<std::string> raw = splitLines(bytes);
        const LinkLines lines = LinkLines::fromFileBytes(bytes);
        ASSERT_EQ(lines.toVector(), raw) << "round " << round;
        const LinkLines shown = lines.withTabsExpanded();
        ASSERT_EQ(shown.size(), raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i)
            ASSERT_EQ(shown[i], shownLine(raw[i])) << "round " << round << " line " << i;
    }
}

TEST(LinkLines, shownLinesShareTheRawBytes_andExpandOnlyLinesWithATab)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += i % 100 == 0 ? "A\tB\r\n" : "FILE=C:\\NC\\O1234.NC\r\n";
    const LinkLines raw = LinkLines::fromFileBytes(bytes);
    const LinkLines shown = raw.withTabsExpanded();
    EXPECT_EQ(shown[0], "A       B");
    EXPECT_EQ(raw[0], "A\tB");
    EXPECT_EQ(shown[1].data(), raw[1].data()); // the same bytes, not a copy
    // Ten expanded lines and their index are all that the shown view adds.
    EXPECT_LT(shown.storageBytes() - raw.storageBytes(), raw.storageBytes() / 20);
}

TEST(LinkLines, linesGivenOneByOne_compareWithVectorsAndRefuseLineBreaks)
{
    const LinkLines lines = {"one", "", "three"};
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_FALSE(lines == (std::vector<std::string>{"one", ""}));
    EXPECT_EQ(LinkLines(std::vector<std::string>{}).size(), 0u);
    EXPECT_TRUE(LinkLines().empty());
    EXPECT_THROW(LinkLines({"a\nb"}), std::invalid_argument);
    EXPECT_THROW(LinkLines({"a\r"}), std::invalid_argument);
}

} // namespace
} // namespace vorpel
