#include "core/JoinText.h"

#include "core/JoinRules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorpel {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string crLfWhole(std::string_view text)
{
    std::string out;
    CrLfText converter;
    converter.feed(text, out);
    converter.finish(out);
    return out;
}

// Fed in pieces of the given size.
std::string crLfInPieces(std::string_view text, std::size_t size)
{
    std::string out;
    CrLfText converter;
    for (std::size_t pos = 0; pos < text.size(); pos += size)
        converter.feed(text.substr(pos, size), out);
    converter.finish(out);
    return out;
}

TEST(JoinText, crLf_writesEveryLineEndAsCrLfAndAddsNothing)
{
    const struct {
        std::string_view text;
        std::string_view out;
    } cases[] = {
        {""sv, ""sv},
        {"a"sv, "a"sv},
        {"a\r\nb\r\n"sv, "a\r\nb\r\n"sv},
        {"a\nb"sv, "a\r\nb"sv},
        {"a\rb\r"sv, "a\r\nb\r\n"sv},
        {"\r\r\n\n\r"sv, "\r\n\r\n\r\n\r\n"sv},
        {"a\n\rb"sv, "a\r\n\r\nb"sv},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crLfWhole(c.text), c.out) << std::string(c.text);
        // However the text is cut into pieces, CR LF split between two stays one line end.
        for (std::size_t size = 1; size <= c.text.size(); ++size)
            EXPECT_EQ(crLfInPieces(c.text, size), c.out)
                << std::string(c.text) << " in pieces of " << size;
    }
}

// A caller that writes the part of each piece takeUnchangedPart accepts itself (after what it
// put out first), and feeds the others.
std::string takenOrFed(std::string_view text, std::size_t size, int& taken,
                       std::string* fed = nullptr)
{
    std::string out;
    CrLfText converter;
    for (std::size_t pos = 0; pos < text.size(); pos += size) {
        const std::string_view piece = text.substr(pos, size);
        if (const auto part = converter.takeUnchangedPart(piece, out)) {
            out.append(piece.substr(part->from, part->size));
            ++taken;
        } else {
            converter.feed(piece, out);
            if (fed)
                fed->append(piece);
        }
    }
    converter.finish(out);
    converter.endLastLine(out);
    return out;
}

TEST(JoinText, takeUnchangedPart_acceptsOnlyPiecesThatFeedWouldWriteAsTheyAre)
{
    const struct {
        std::string_view text;
        bool wholeTaken;
    } cases[] = {
        {"a\r\nb\r\n"sv, true},
        {"G00 X1\r\nM30"sv, true},
        {"a\nb"sv, false},
        {"a\rb\r"sv, false},
        {"\r\r\n\n\r"sv, false},
        {"a\r\n\rb\r\nc\r\n"sv, false},
        {"a\r\nb\r\nc\r\nd\r\n\r\n"sv, true},
        {"\nb\r\n"sv, false},
        {"a\r\nb\r"sv, true}, // the last CR is held, and written as CR LF at the end
    };
    for (const auto& c : cases) {
        std::string whole = crLfWhole(c.text);
        endLastLine(whole);
        int taken = 0;
        EXPECT_EQ(takenOrFed(c.text, c.text.size(), taken), whole) << std::string(c.text);
        EXPECT_EQ(taken, c.wholeTaken ? 1 : 0) << std::string(c.text);
        // Cut anywhere, a CR held from one piece or an LF starting the next is never lost or
        // doubled, and the last line is ended once.
        for (std::size_t size = 1; size < c.text.size(); ++size)
            EXPECT_EQ(takenOrFed(c.text, size, taken), whole)
                << std::string(c.text) << " in pieces of " << size;
    }
}

TEST(JoinText, takeUnchangedPart_takesEveryPieceOfCrLfTextWhereverItIsCut)
{
    // Pieces cut between a CR and its LF are taken too, without their edges: the usual NC
    // file is never converted in memory because of where a piece happened to end.
    constexpr std::string_view text = "N1 G00 X1\r\nN2 G01 Y2\r\n\r\nN3 M30\r\n"sv;
    // Only a piece that is nothing but the edges of line ends goes through feed.
    for (std::size_t size = 1; size <= text.size(); ++size) {
        int taken = 0;
        std::string fed;
        EXPECT_EQ(takenOrFed(text, size, taken, &fed), std::string(text)) << "pieces of " << size;
        EXPECT_EQ(fed.find_first_not_of("\r\n"), std::string::npos) << "pieces of " << size;
        EXPECT_GT(taken, 0) << "pieces of " << size;
    }
}

std::vector<std::string> fallbackInPieces(std::string_view bytes, std::size_t size)
{
    std::vector<std::string> lines;
    FallbackLines reader([&lines](std::string_view line) { lines.emplace_back(line); });
    for (std::size_t pos = 0; pos < bytes.size(); pos += size)
        reader.feed(bytes.substr(pos, size));
    reader.finish();
    return lines;
}

TEST(JoinText, fallbackLines_areTheSameWhateverPiecesTheFileIsReadIn)
{
    const std::string longLine(1200, 'x');
    const std::string cases[] = {
        "\0first\r\nsecond\r\n\r\nthird\r\n"s,
        "a\rb\r\nc\n\nd",
        longLine + "\r\nend",
        std::string(498, 'y') + "\r\n" + std::string(499, 'z') + "\r\n",
        std::string("ab\0cd\nef", 8),
        "trailing CR\r",
    };
    for (const std::string& bytes : cases) {
        const std::vector<std::string> whole = fallbackTextLines(bytes);
        for (const std::size_t size :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{498}, std::size_t{499},
              std::size_t{500}, bytes.size()})
            EXPECT_EQ(fallbackInPieces(bytes, size), whole) << bytes.substr(0, 20) << " / " << size;
    }
    // A long line becomes pieces of 499 bytes; the CR LF split from it is one line end.
    const std::vector<std::string> lines = fallbackTextLines(longLine + "\r\nend");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 499u);
    EXPECT_EQ(lines[2].size(), 1200u - 2 * 499u);
    EXPECT_EQ(lines[3], "end");
}

} // namespace
} // namespace vorpel
