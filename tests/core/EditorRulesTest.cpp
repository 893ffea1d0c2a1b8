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

TEST(EditorText, fileLineEndsBecomeOneBreak)
{
    using namespace std::string_literals;
    struct Case {
        std::string file;
        std::string editor;
    } cases[] = {
        {"A\r\nB\r\n", "A\nB\n"},
        {"A\nB", "A\nB"},
        {"A\rB\r\n\r\nC", "A\nB\n\nC"},
        {"", ""},
        // The editor keeps what it read: bytes after a NUL stay.
        {"A\r\nB\0C\r\n"s, "A\nB\0C\n"s},
        // Shift-JIS text passes byte for byte.
        {"FILE=C:\\\x95\x5c\\\x83\x5c.NC\r\n", "FILE=C:\\\x95\x5c\\\x83\x5c.NC\n"},
        // A lead byte cut off before a line end keeps its line end.
        {"A\x81\r\nB\xFC\rC\x9F\n", "A\x81\nB\xFC\nC\x9F\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editorTextFromFile(c.file), c.editor) << c.file;
}

} // namespace
} // namespace vorpel
