/*
 * Pins down the launcher text that desktopEntryText builds from a name, an executable path, an
 * icon and a working folder. Most tests pick single lines out of that text with lineOf, which
 * returns a "<missing ...>" marker when a key is absent, so a failed lookup shows up as a readable
 * mismatch. The parameterized cases cover quoting on the Exec line; the others cover the fixed
 * keys, agreement with the installed entry, and escaping of plain string values.
 */
#include "core/DesktopEntry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vorpel {
namespace {

// The line of the entry that starts with key.
std::string lineOf(const std::string& text, const std::string& key)
{
    // The leading newline anchors key to a line start, so "Name=" does not match inside
    // "GenericName=". A key on the very first line of text is therefore not found.
    const std::size_t start = text.find("\n" + key);
    if (start == std::string::npos)
        return "<missing " + key + ">";
    const std::size_t end = text.find('\n', start + 1);
    // Without a closing newline, end is npos and the count stays huge, so substr takes the rest of
    // the text.
    return text.substr(start + 1, end - start - 1);
}

// A backslash in executable appears as four in execLine: quoting makes two of it, string escaping
// doubles both.
struct ExecCase {
    const char* what;
    std::string executable;
    std::string execLine;
};

class DesktopEntryExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopEntryExec, quotesTheExecutableSoOnlyItRunsWithTheChosenFile)
{
    const std::string text = desktopEntryText({"Vorpel", GetParam().executable, "/i.png", "/w"});
    EXPECT_EQ(lineOf(text, "Exec="), GetParam().execLine) << GetParam().what;
}

// Inside the quotes '"', '`', '$' and '\' get a backslash; then the string escaping doubles
// every backslash, and '%' is doubled so it is no field code.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryExec,
    ::testing::Values(ExecCase{"plain", "/opt/vorpel/vorpel", R"(Exec="/opt/vorpel/vorpel" %f)"},
                      ExecCase{"blanks", "/home/ann/my tools/vorpel",
                               R"(Exec="/home/ann/my tools/vorpel" %f)"},
                      ExecCase{"quotes, dollar, backquote", "/home/ann/a\"b$(rm)`x`/vorpel",
                               R"(Exec="/home/ann/a\\"b\\$(rm)\\`x\\`/vorpel" %f)"},
                      ExecCase{"single quote and semicolon need nothing more", "/t/it's;x/vorpel",
                               R"(Exec="/t/it's;x/vorpel" %f)"},
                      ExecCase{"backslash", "/t/a\\b/vorpel", R"(Exec="/t/a\\\\b/vorpel" %f)"},
                      ExecCase{"percent", "/t/100%f/vorpel", R"(Exec="/t/100%%f/vorpel" %f)"},
                      ExecCase{"in the root folder", "/vorpel", R"(Exec="/vorpel" %f)"},
                      ExecCase{"UTF-8 name", "/home/ann/\xE5\xB7\xA5\xE5\x85\xB7/vorpel",
                               "Exec=\"/home/ann/\xE5\xB7\xA5\xE5\x85\xB7/vorpel\" %f"}));

TEST(DesktopEntryText, isAnApplicationEntryWithNameIconWorkingFolderAndOpenWithTypes)
{
    const std::string text =
        desktopEntryText({"Vorpel", "/opt/v/vorpel", "/opt/v/vorpel.png", "/opt/v"});
    // Searching backwards from position 0 can match only there, which makes this a starts-with
    // check.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(lineOf(text, "Type="), "Type=Application");
    EXPECT_EQ(lineOf(text, "Name="), "Name=Vorpel");
    EXPECT_EQ(lineOf(text, "Icon="), "Icon=/opt/v/vorpel.png");
    EXPECT_EQ(lineOf(text, "Path="), "Path=/opt/v");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lineOf(text, "NoDisplay="), "<missing NoDisplay=>"); // a launcher shows in the menus
}

TEST(DesktopEntryText, declaresOnlyTheLinkListTypeAndNoPlainText)
{
    const std::string types =
        lineOf(desktopEntryText({"Vorpel", "/v", "/v.png", "/"}), "MimeType=");
    // Comparing the whole line makes an additional type such as text/plain fail too.
    EXPECT_EQ(types, std::string("MimeType=") + kLinkListMimeType + ";");
}

// The entries the program writes and the installed one describe the program alike: the user's
// "Open With" entry takes the installed one's place, and must not lose its names or keywords.
TEST(DesktopEntryText, describesTheProgramAsTheInstalledEntryDoes)
{
    std::ifstream file(VORPEL_INSTALLED_DESKTOP_ENTRY);
    ASSERT_TRUE(file) << VORPEL_INSTALLED_DESKTOP_ENTRY;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string installed((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
    const std::string written = desktopEntryText({"Vorpel", "/v", "vorpel", "/"});
    for (const std::string key : {"Type=", "Name=", "Name[ja]=", "GenericName=",
                                  "GenericName[ja]=", "Comment=", "Comment[ja]=", "Keywords=",
                                  "Keywords[ja]=", "Categories=", "Terminal=", "MimeType="}) {
        // The added newline lets lineOf find a key on the file's first line.
        EXPECT_EQ(lineOf("\n" + installed, key), lineOf(written, key));
        // Two missing keys would compare equal above, so presence is checked separately.
        EXPECT_NE(lineOf(written, key), "<missing " + key + ">");
    }
}

TEST(DesktopEntryText, stringValuesAreEscapedSoNoValueCanStartAnotherLine)
{
    // Each value carries a character that needs escaping: a line feed, a leading blank with a
    // backslash, a tab with a carriage return.
    const std::string text = desktopEntryText({"V\norpel", "/x", " /icon\\dir/i.png", "/a\tb\r"});
    EXPECT_EQ(lineOf(text, "Name="), "Name=V\\norpel");
    EXPECT_EQ(lineOf(text, "Icon="), "Icon=\\s/icon\\\\dir/i.png");
    EXPECT_EQ(lineOf(text, "Path="), "Path=/a\\tb\\r");
    // An unescaped line feed in the name would leave "orpel" starting a line of its own.
    EXPECT_EQ(lineOf(text, "orpel"), "<missing orpel>");
}

} // namespace
} // namespace vorpel
