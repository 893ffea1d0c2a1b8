#include "system/EditorBytes.h"

#include "core/Utf8Text.h"
#include "system/Cp932Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorpel {
namespace {

// The editor's text as the window hands it over: UTF-16 units of valid UTF-8.
std::u16string unitsOf(std::string_view utf8)
{
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, i);
        if (!c) {
            ADD_FAILURE() << "the test's text is not UTF-8";
            return units;
        }
        if (*c < 0x10000) {
            units += static_cast<char16_t>(*c);
        } else {
            units += static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

// Code page 932 bytes as the editor shows them.
std::u16string shownUnits(std::string_view bytes)
{
    std::u16string units(bytes.size(), u'\0');
    units.resize(decodeCp932Units(bytes, units.data()));
    return units;
}

// The bytes saved for the editor's text edited (in UTF-8) over the loaded bytes.
std::string saved(const std::string& edited, const std::string& loaded)
{
    const EditorBytes result = editorFileBytes(unitsOf(edited), loaded);
    EXPECT_FALSE(result.refusal);
    return result.bytes;
}

std::string joinedWithCrLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\r\n") + lines[i];
    return text;
}

TEST(EditorBytes, movedAndCopiedLines_keepTheirBytes)
{
    // 纊 as 0xED40 and 0xFA5C, Ⅰ as 0xFA4A: lines the codec would write otherwise.
    const std::string loaded = "A\xED\x40\nB\xFA\x4A\nA\xFA\x5C";
    const struct {
        const char* what;
        const char* edited;
        std::string file;
    } cases[] = {
        {"swapped", "BⅠ\nA纊\nA纊", "B\xFA\x4A\r\nA\xED\x40\r\nA\xFA\x5C"},
        {"last moved to the top", "A纊\nA纊\nBⅠ", "A\xED\x40\r\nA\xFA\x5C\r\nB\xFA\x4A"},
        {"copied below", "A纊\nBⅠ\nA纊\nBⅠ", "A\xED\x40\r\nB\xFA\x4A\r\nA\xFA\x5C\r\nB\xFA\x4A"},
        // The file writes Ⅰ only as 0xFA4A, 纊 both ways: a typed Ⅰ follows the file, a typed
        // 纊 the codec.
        {"typed fresh", "A纊\nBⅠ\nA纊\nⅠ纊",
         "A\xED\x40\r\nB\xFA\x4A\r\nA\xFA\x5C\r\n\xFA\x4A\xFA\x5C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saved(c.edited, loaded), c.file);
    }
}

TEST(EditorBytes, textChangedBeyondWhatTheDiffFollows_stillKeepsUnchangedLines)
{
    // Every other line changed, thousands of them: more than the diff follows. The lines of
    // two codes in between keep theirs all the same, in order.
    std::vector<std::string> loadedLines;
    std::vector<std::string> editedLines;
    std::vector<std::string> fileLines;
    for (int i = 0; i < 3000; ++i) {
        const std::string number = std::to_string(i);
        loadedLines.push_back("FILE=" + number);
        editedLines.push_back("FILE=" + number + "x");
        fileLines.push_back("FILE=" + number + "x");
        const std::string kanji = i % 2 == 0 ? "\xED\x40" : "\xFA\x5C";
        loadedLines.push_back(kanji);
        editedLines.push_back("纊");
        fileLines.push_back(kanji);
    }
    std::string loaded;
    std::string edited;
    for (std::size_t i = 0; i < loadedLines.size(); ++i) {
        loaded += (i == 0 ? "" : "\n") + loadedLines[i];
        edited += (i == 0 ? "" : "\n") + editedLines[i];
    }
    EXPECT_TRUE(saved(edited, loaded) == joinedWithCrLf(fileLines));
}

// A loaded line of random characters, among them characters of two codes in either code, raw
// lead bytes and Windows' single bytes; it starts with its number, so no two lines read alike.
std::string randomLine(std::mt19937& random, const std::string& head)
{
    static const std::vector<std::string> pieces = {
        "A",        "\\",           " ",        "\xED\x40", "\xFA\x5C", "\x87\x54",
        "\xFA\x4A", "\xEE\xEE\x87", "\xFB\xA3", "\x81",     "\x85\x40", "\xA0",
        "\xFD",     "\x95\x5C",     "\xB1",     "\xEE\xF9", "\x81\xCA"};
    std::uniform_int_distribution<std::size_t> anyPiece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> anyLength(0, 12);
    std::string line = head;
    for (int n = anyLength(random); n > 0; --n)
        line += pieces[anyPiece(random)];
    return line;
}

TEST(EditorBytes, randomEdits_keepEveryUntouchedLineAndReadBackAsTheText)
{
    std::mt19937 random(932);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines;
        for (int i = 0; i < 30; ++i)
            lines.push_back(randomLine(random, std::to_string(i) + ":"));
        std::string loaded;
        for (std::size_t i = 0; i < lines.size(); ++i)
            loaded += (i == 0 ? "" : "\n") + lines[i];

        // The text as shown, one line each; a few lines deleted, inserted or typed in.
        struct Shown {
            std::u16string text;
            int loadedLine; // -1: changed or new
        };
        std::vector<Shown> shown;
        for (std::size_t i = 0; i < lines.size(); ++i)
            shown.push_back({shownUnits(lines[i]), static_cast<int>(i)});
        std::uniform_int_distribution<int> anyEdit(0, 2);
        for (int n = 0; n < 5; ++n) {
            std::uniform_int_distribution<std::size_t> anyLine(0, shown.size() - 1);
            const std::size_t at = anyLine(random);
            switch (anyEdit(random)) {
            case 0:
                shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 1:
                shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at),
                             Shown{shownUnits(randomLine(random, "new:")), -1});
                break;
            default: {
                std::u16string& text = shown[at].text;
                std::uniform_int_distribution<std::size_t> anyPlace(0, text.size());
                text.insert(anyPlace(random), u"纊x");
                shown[at].loadedLine = -1;
            }
            }
        }
        std::u16string edited;
        for (std::size_t i = 0; i < shown.size(); ++i)
            edited += (i == 0 ? u"" : u"\n") + shown[i].text;

        const EditorBytes result = editorFileBytes(edited, loaded);
        ASSERT_FALSE(result.refusal) << round;
        std::u16string readBack = shownUnits(result.bytes);
        for (std::size_t at; (at = readBack.find(u"\r\n")) != std::u16string::npos;)
            readBack.erase(at, 1);
        ASSERT_TRUE(readBack == edited) << round;
        std::vector<std::string> savedLines;
        std::size_t start = 0;
        for (std::size_t end; (end = result.bytes.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            savedLines.push_back(result.bytes.substr(start, end - start));
        savedLines.push_back(result.bytes.substr(start));
        ASSERT_EQ(savedLines.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].loadedLine >= 0) {
                ASSERT_EQ(
                    ::testing::PrintToString(savedLines[i]),
                    ::testing::PrintToString(lines[static_cast<std::size_t>(shown[i].loadedLine)]))
                    << round;
            }
        }
    }
}

TEST(EditorBytes, refusal_namesThePlaceInTheWholeText)
{
    const std::u16string edited = u"FILE=A\nFILE=\u00A0B";
    const EditorBytes result = editorFileBytes(edited, "FILE=A\nFILE=B");
    ASSERT_EQ(result.refusal, Cp932Refusal::NotInCodePage);
    EXPECT_EQ(result.refusedAt, 12u);
    EXPECT_TRUE(result.bytes.empty());
}

} // namespace
} // namespace vorpel
