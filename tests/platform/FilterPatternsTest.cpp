#include "platform/FilterPatterns.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

// The program's own six-entry filter with default user types, as the dialogs get it.
const QString programFilter =
    QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|テキスト(*.txt)|*.TXT|ﾕｰｻﾞ1(*.*)|*.*|"
                   "ﾕｰｻﾞ2(*.nc)|*.nc|すべて表示(*.*)|*.*|拡張子無し    |");

TEST(FilterPatternsTest, qtFiltersFrom_readsEveryEntryOfTheProgramFilter)
{
    const std::vector<QtFilter> filters = qtFiltersFrom(programFilter);

    ASSERT_EQ(filters.size(), 6u);
    EXPECT_EQ(filters[0].label, QStringLiteral("ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)"));
    EXPECT_EQ(filters[0].patterns, (QStringList{"*.LST", "*.LNK"}));
    EXPECT_FALSE(filters[0].noExtensionOnly);
    EXPECT_EQ(filters[1].patterns, QStringList{"*.TXT"});
    EXPECT_EQ(filters[3].label, QStringLiteral("ﾕｰｻﾞ2(*.nc)"));
    EXPECT_EQ(filters[4].patterns, QStringList{"*.*"});
    // The last entry ends right after its description: an empty pattern, blanks kept in the label.
    EXPECT_EQ(filters[5].label, QStringLiteral("拡張子無し    "));
    EXPECT_TRUE(filters[5].patterns.isEmpty());
    EXPECT_TRUE(filters[5].noExtensionOnly);
}

TEST(FilterPatternsTest, qtFiltersFrom_handlesEmptyAndUnclosedNotation)
{
    EXPECT_TRUE(qtFiltersFrom(QString()).empty());

    const std::vector<QtFilter> unclosed = qtFiltersFrom(QStringLiteral("all|*.*|none"));
    ASSERT_EQ(unclosed.size(), 2u);
    EXPECT_EQ(unclosed[1].label, QStringLiteral("none"));
    EXPECT_TRUE(unclosed[1].noExtensionOnly);

    const std::vector<QtFilter> stray = qtFiltersFrom(QStringLiteral("nc|*.NC;;*.NC1;|"));
    ASSERT_EQ(stray.size(), 1u);
    EXPECT_EQ(stray[0].patterns, (QStringList{"*.NC", "*.NC1"}));
}

struct AcceptCase {
    const char* patterns; // pattern part of one entry, as in the notation
    const char* fileName;
    bool accepted;
};

class FilterAcceptsTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(FilterAcceptsTest, matchesLikeTheWindowsDialogs)
{
    const AcceptCase& c = GetParam();
    const std::vector<QtFilter> filters = qtFiltersFrom(
        QStringLiteral("entry|") + QString::fromUtf8(c.patterns) + QStringLiteral("|"));
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filterAccepts(filters[0], QString::fromUtf8(c.fileName)), c.accepted)
        << "patterns \"" << c.patterns << "\" name \"" << c.fileName << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterAcceptsTest,
    ::testing::Values(
        // letter case is ignored on both sides
        AcceptCase{"*.LST;*.LNK", "a.lst", true}, AcceptCase{"*.LST;*.LNK", "B.Lnk", true},
        AcceptCase{"*.LST;*.LNK", "a.lst.bak", false}, AcceptCase{"*.LST;*.LNK", "a.txt", false},
        AcceptCase{"*.nc", "O9500.NC", true}, AcceptCase{"*.NC", "O9500.NC1", false},
        AcceptCase{"*.TXT", "メモ.txt", true},
        // the empty pattern: only names without an extension
        AcceptCase{"", "O9500", true}, AcceptCase{"", "a.nc", false},
        AcceptCase{"", "O9500.", true},
        // "*." is the mask form of the same thing
        AcceptCase{"*.", "O9500", true}, AcceptCase{"*.", "a.nc", false},
        // "*.*" and "*" list every file, with or without an extension
        AcceptCase{"*.*", "a.nc", true}, AcceptCase{"*.*", "O9500", true},
        AcceptCase{"*", "O9500", true},
        // other wildcards still work
        AcceptCase{"O9???.NC", "o9500.nc", true}, AcceptCase{"O9???.NC", "O95000.NC", false}));

TEST(FilterPatternsTest, bareExtension_turnsMasksIntoTheExtensionAlone)
{
    const std::vector<std::pair<QString, QString>> table = {
        {"LNK", "LNK"}, {"lst", "lst"}, {".txt", "txt"}, {"*.nc", "nc"},
        {"", ""},       {"*.*", ""},    {"*", ""},       {"*.", ""},
    };
    for (const auto& [given, expected] : table)
        EXPECT_EQ(bareExtension(given), expected) << given.toStdString();
}

} // namespace
} // namespace vorpel
