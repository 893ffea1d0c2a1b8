/*
 * Checks the list of five recent files and the menu captions made from it. A load puts its path in
 * slot 1 and moves earlier paths down only as far as needed, so gaps further down stay where they
 * are. The parameterized cases each start from a given list, while the last AddRecent test feeds
 * one list through a whole series of loads.
 */
#include "core/RecentFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vorpel {
namespace {

using Slots = std::array<std::string, 5>;

// One load: the five slots before it, the path loaded and the five slots expected after it. An
// empty string stands for a free slot, and what is printed on failure to tell the rows apart.
struct RecentCase {
    const char* what;
    Slots before;
    std::string loaded;
    Slots after;
};

class AddRecent : public ::testing::TestWithParam<RecentCase> {};

// The whole array is compared, so a slot that should have stayed put is checked as strictly as one
// that moved.
TEST_P(AddRecent, shiftsTheSlotsAboveTheFirstEmptyOrMatchingSlot)
{
    Slots slots = GetParam().before;
    pushRecentFile(slots, GetParam().loaded);
    EXPECT_EQ(slots, GetParam().after) << GetParam().what;
}

// With P1 in slot 1, slot 2 free and P2 in slot 3, loading P6 moves P1 into slot 2 and leaves P2
// alone. Loading P2 into the same list also moves P1 to slot 2, but slot 3 ends up empty, so P2
// stands in the list once.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRecent,
    ::testing::Values(RecentCase{"new path, full list: slot 5 dropped",
                                 {"P1", "P2", "P3", "P4", "P5"},
                                 "P6",
                                 {"P6", "P1", "P2", "P3", "P4"}},
                      RecentCase{"listed in slot 3 moves up",
                                 {"P1", "P2", "P3", "P4", "P5"},
                                 "P3",
                                 {"P3", "P1", "P2", "P4", "P5"}},
                      RecentCase{"listed in slot 5 moves up",
                                 {"P1", "P2", "P3", "P4", "P5"},
                                 "P5",
                                 {"P5", "P1", "P2", "P3", "P4"}},
                      RecentCase{"already first: nothing changes",
                                 {"P1", "P2", "P3", "P4", "P5"},
                                 "P1",
                                 {"P1", "P2", "P3", "P4", "P5"}},
                      RecentCase{"gap: only slots above the first empty one move",
                                 {"P1", "", "P2", "", ""},
                                 "P6",
                                 {"P6", "P1", "P2", "", ""}},
                      RecentCase{"empty slot 1 is filled without moving anything",
                                 {"", "P2", "", "", ""},
                                 "P6",
                                 {"P6", "P2", "", "", ""}},
                      RecentCase{"first load into an empty list",
                                 {"", "", "", "", ""},
                                 "P1",
                                 {"P1", "", "", "", ""}},
                      RecentCase{"listed below a gap: the gap is filled, the match stays",
                                 {"P1", "", "P2", "", ""},
                                 "P2",
                                 {"P2", "P1", "", "", ""}},
                      RecentCase{"listed path before an empty slot moves only the slots above it",
                                 {"P1", "P2", "", "P4", ""},
                                 "P2",
                                 {"P2", "P1", "", "P4", ""}},
                      RecentCase{"other letter case is another path",
                                 {"C:\\A.LST", "", "", "", ""},
                                 "c:\\a.lst",
                                 {"c:\\a.lst", "C:\\A.LST", "", "", ""}},
                      RecentCase{"double-byte paths compared by bytes",
                                 {"C:\\\x95\x5C.LST", "P2", "", "", ""},
                                 "C:\\\x95\x5C.LST",
                                 {"C:\\\x95\x5C.LST", "P2", "", "", ""}}));

TEST(AddRecent, repeatedLoadsNeverDuplicateAPath)
{
    Slots slots;
    // The list is E, D, B, C, A before "F" arrives, which pushes A out of slot 5. The final "A" is
    // therefore a new path again and pushes C out.
    for (const char* path : {"A", "B", "A", "C", "B", "D", "E", "F", "A"})
        pushRecentFile(slots, path);
    EXPECT_EQ(slots, (Slots{"A", "F", "E", "D", "B"}));
}

TEST(RecentMenuCaption, digitOfTheSlotAsAccessKeyThenABlankThenThePath)
{
    // The slot index counts from 0 and the digit from 1, so index 4 gives "&5". The "&" marks the
    // digit as the access key in a Windows menu.
    EXPECT_EQ(recentMenuCaption(0, "C:\\NC\\A.LST"), "&1 C:\\NC\\A.LST");
    EXPECT_EQ(recentMenuCaption(4, "D:\\\x95\x5C.LST"), "&5 D:\\\x95\x5C.LST");
}

} // namespace
} // namespace vorpel
