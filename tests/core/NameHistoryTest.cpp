/*
 * Checks the name history from file bytes to list, from list to bytes, and when a name is pushed.
 * Parsing keeps whatever the file holds, while pushing is the step that cuts the list to twenty,
 * so the two limits are tested apart. The lists are plain vectors with the newest name at the
 * front.
 */
#include "core/NameHistory.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

// Builds N1 to N<count>. N1 is at the front and so counts as the newest name, which makes the
// highest number the oldest. A count of 0 gives an empty list.
std::vector<std::string> numbered(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("N" + std::to_string(i));
    return names;
}

TEST(NameHistory, parseNameList_readsLinesAsAListBoxLoadsThem)
{
    struct Case {
        const char* bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\nB\rC", {"A", "B", "C"}},
        {"\r\nA\r\n", {"", "A"}}, // an empty first line is an empty first entry
        {"\r\n", {""}},
        {"A\r\n\r\n", {"A", ""}},
        {"A\n\rB", {"A", "", "B"}}, // LF then CR: two line ends
        {"C:\\\x95\x5C.NC\r\n", {"C:\\\x95\x5C.NC"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNameList(c.bytes), c.names) << c.bytes;
}

TEST(NameHistory, parseNameList_loadsALongerFileWhole)
{
    std::string bytes;
    for (const std::string& name : numbered(25))
        bytes += name + "\r\n";
    EXPECT_EQ(parseNameList(bytes), numbered(25));
}

// An empty name still gets its CR LF. Without it, the empty first entry would be lost when the
// bytes are parsed again.
TEST(NameHistory, serializeNameList_endsEveryNameWithCrLf)
{
    EXPECT_EQ(serializeNameList({}), "");
    EXPECT_EQ(serializeNameList({"", "PART"}), "\r\nPART\r\n");
    EXPECT_EQ(parseNameList(serializeNameList({"", "A", "b"})),
              (std::vector<std::string>{"", "A", "b"}));
}

// The first equal entry is taken out before the name goes in front. For {"A", "B", "A"} and "A"
// that leaves {"B", "A"}, then {"A", "B", "A"}, so a second copy already in the list remains.
TEST(NameHistory, pushJoinName_keepsNewestFirstWithoutDuplicates)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string typed;
        std::vector<std::string> after;
    } cases[] = {
        {"new name first", {"A", "B"}, "C", {"C", "A", "B"}},
        {"existing name moves to the top", {"A", "B", "C"}, "B", {"B", "A", "C"}},
        {"name already on top stays once", {"A", "B"}, "A", {"A", "B"}},
        {"other letter case is another name", {"part", "B"}, "PART", {"PART", "part", "B"}},
        {"only the first equal entry is removed", {"A", "B", "A"}, "A", {"A", "B", "A"}},
        {"empty history", {}, "A", {"A"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> history = c.before;
        pushJoinName(history, c.typed);
        EXPECT_EQ(history, c.after) << c.name;
    }
}

TEST(NameHistory, pushJoinName_cutsToTwentyEntries)
{
    std::vector<std::string> history = numbered(20);
    pushJoinName(history, "NEW");
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front(), "NEW");
    EXPECT_EQ(history.back(), "N19"); // the oldest, N20, is gone

    // A longer file is cut at the next join; a name from beyond 20 moves up instead of staying.
    std::vector<std::string> loaded = numbered(25);
    // Taking out N23 leaves 24 names and putting it in front makes 25 again. The cut to twenty
    // then keeps N23 and N1 to N19.
    pushJoinName(loaded, "N23");
    ASSERT_EQ(loaded.size(), 20u);
    EXPECT_EQ(loaded.front(), "N23");
    EXPECT_EQ(loaded.back(), "N19");
}

} // namespace
} // namespace vorpel
