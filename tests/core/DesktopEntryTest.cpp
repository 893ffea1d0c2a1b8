#include "core/DesktopEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpel {
namespace {

// The line of the entry that starts with key.
std::string lineOf(const std::string& text, const std::string& key)
{
    const std::size_t start = text.find("\n" + key);
    if (start == std::string::npos)
        return "<missing " + key + ">";
    const std::size_t end = text.find('\n', start + 1);
    return text.substr(start + 1, end - start - 1);
}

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
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(lineOf(text, "Type="), "Type=Application");
    EXPECT_EQ(lineOf(text, "Name="), "Name=Vorpel");
    EXPECT_EQ(lineOf(text, "Icon="), "Icon=/opt/v/vorpel.png");
    EXPECT_EQ(lineOf(text, "Path="), "Path=/opt/v");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lineOf(text, "NoDisplay="), "<missing NoDisplay=>"); // a launcher shows in the menus
    EXPECT_EQ(lineOf(desktopEntryText({"Vorpel", "/v", "/v.png", "/", true}), "NoDisplay="),
              "NoDisplay=true");
}

TEST(DesktopEntryText, declaresTheTypesOfLinkFilesAndNcProgramsAndNoCatchAll)
{
    // The types a Debian desktop gives "JOB.LST", "JOB.LNK" (plain text, or a Windows shortcut
    // in newer type databases), "O1.NC" (NetCDF, by its extension) and "O1.NC0" (text).
    const std::string types =
        lineOf(desktopEntryText({"Vorpel", "/v", "/v.png", "/"}), "MimeType=");
    EXPECT_EQ(types, "MimeType=text/plain;application/x-netcdf;application/x-ms-shortcut;");
    EXPECT_EQ(types.find("octet-stream"), std::string::npos);
}

TEST(DesktopEntryText, stringValuesAreEscapedSoNoValueCanStartAnotherLine)
{
    const std::string text = desktopEntryText({"V\norpel", "/x", " /icon\\dir/i.png", "/a\tb\r"});
    EXPECT_EQ(lineOf(text, "Name="), "Name=V\\norpel");
    EXPECT_EQ(lineOf(text, "Icon="), "Icon=\\s/icon\\\\dir/i.png");
    EXPECT_EQ(lineOf(text, "Path="), "Path=/a\\tb\\r");
    EXPECT_EQ(lineOf(text, "orpel"), "<missing orpel>");
}

} // namespace
} // namespace vorpel
