#include "core/EditorRules.h"

#include "core/Cp932Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorpel {
namespace {

TEST(SaveDefaultExtension, followsTheSelectedFilterEntry)
{
    struct Case {
        int maskNo;
        std::optional<std::string> extension;
    } cases[] = {
        {1, "lst"},
        {2, "txt"},
        {3, "nc"},
        {4, "NC1"},
        {5, "lst"},
        {6, ""},
        // Outside the six entries the dialog keeps its last extension.
        {0, std::nullopt},
        {7, std::nullopt},
        {-1, std::nullopt},
        {100, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saveDefaultExtension(c.maskNo, "*.nc", "*.NC1"), c.extension) << c.maskNo;
}

TEST(SaveDefaultExtension, reducesAUserMaskToItsExtension)
{
    struct Case {
        const char* mask;
        const char* extension;
    } cases[] = {
        {"*.nc", "nc"},
        {"*.NC0", "NC0"},
        {"*a.b", "b"}, // as the user-type window completes "a.b"
        {"*.tar.gz", "gz"},
        {"*.*", ""},  // all files: no extension to add
        {"*.", ""},   // files without extension
        {"*.n?", ""}, // a wildcard is no extension
        {"*", ""},
        {"", ""},
        {"nc", ""},
        {"*.nc;*.nc1", "nc"}, // several patterns: the first one decides
        // A double-byte character whose trail byte is 0x5C or 0x7C stays whole.
        {"*.\x95\x5c", "\x95\x5c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveDefaultExtension(3, c.mask, "*.x"), std::string(c.extension)) << c.mask;
        EXPECT_EQ(saveDefaultExtension(4, "*.x", c.mask), std::string(c.extension)) << c.mask;
    }
}

TEST(ClipboardEntry, prefixesThePathUnchanged)
{
    EXPECT_EQ(clipboardEntry("C:\\NC\\O9500.NC0"), "FILE=C:\\NC\\O9500.NC0");
    EXPECT_EQ(clipboardEntry("C:\\\x95\x5c\\a b.nc "), "FILE=C:\\\x95\x5c\\a b.nc ");
    EXPECT_EQ(clipboardEntry(""), "FILE=");
}

// What the codec does to a loaded line, reduced to the duplicates these tests use: a
// character with two codes is written with its first code.
std::string asWrittenByCodec(std::string_view line)
{
    return cp932::replaceText(cp932::replaceText(line, "\xED\x40", "\xFA\x5C"), "\xFA\x4A",
                              "\x87\x54");
}

TEST(EditorText, fileLineEndsBecomeOneBreakAndComeBackAsCrLf)
{
    using namespace std::string_literals;
    struct Case {
        std::string file;
        std::string editor;
        std::string savedAgain;
    } cases[] = {
        {"A\r\nB\r\n", "A\nB\n", "A\r\nB\r\n"},
        {"A\nB", "A\nB", "A\r\nB"},
        {"A\rB\r\n\r\nC", "A\nB\n\nC", "A\r\nB\r\n\r\nC"},
        {"", "", ""},
        // The editor writes back what it read: bytes after a NUL stay.
        {"A\r\nB\0C\r\n"s, "A\nB\0C\n"s, "A\r\nB\0C\r\n"s},
        // Shift-JIS text passes byte for byte.
        {"FILE=C:\\\x95\x5c\\\x83\x5c.NC\r\n", "FILE=C:\\\x95\x5c\\\x83\x5c.NC\n",
         "FILE=C:\\\x95\x5c\\\x83\x5c.NC\r\n"},
        // A lead byte cut off before a line end keeps its line end.
        {"A\x81\r\nB\xFC\rC\x9F\n", "A\x81\nB\xFC\nC\x9F\n", "A\x81\r\nB\xFC\r\nC\x9F\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editorTextFromFile(c.file), c.editor) << c.file;
        EXPECT_EQ(fileTextFromEditor(c.editor, c.editor, asWrittenByCodec), c.savedAgain) << c.file;
    }
}

TEST(EditorText, linesTheUserDidNotChange_keepTheCodesTheFileHad)
{
    // Lines 1 and 3 read alike, in the file's two codes for one character; line 2 holds the
    // code page's second code for the Roman numeral one.
    const std::string loaded = "A\xED\x40\nB\xFA\x4A\nA\xFA\x5C\n";
    const struct {
        const char* what;
        std::string edited; // as the codec writes the editor's text
        std::string file;
    } cases[] = {
        {"unchanged", "A\xFA\x5C\nB\x87\x54\nA\xFA\x5C\n",
         "A\xED\x40\r\nB\xFA\x4A\r\nA\xFA\x5C\r\n"},
        // The file always writes the numeral as 0xFA4A: so does a changed line. It writes the
        // kanji both ways, so a changed line has it as the codec writes it.
        {"one line changed", "A\xFA\x5C\nBx\x87\x54\nAx\xFA\x5C\n",
         "A\xED\x40\r\nBx\xFA\x4A\r\nAx\xFA\x5C\r\n"},
        {"line inserted above", "new\nA\xFA\x5C\nB\x87\x54\nA\xFA\x5C\n",
         "new\r\nA\xED\x40\r\nB\xFA\x4A\r\nA\xFA\x5C\r\n"},
        {"lines swapped", "B\x87\x54\nA\xFA\x5C\nA\xFA\x5C\n",
         "B\xFA\x4A\r\nA\xED\x40\r\nA\xFA\x5C\r\n"},
        {"typed fresh", "\x87\x54\x87\x54\n", "\xFA\x4A\xFA\x4A\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fileTextFromEditor(c.edited, loaded, asWrittenByCodec), c.file);
    }
}

} // namespace
} // namespace vorpel
