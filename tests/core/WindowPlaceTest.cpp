#include "core/WindowPlace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace vorpel {
namespace {

// One start and close of the main window: the place stored in the settings, the window's
// outer size, the screens' areas and whether the platform reports windows' places; what the
// window is shown at, and what the close stores (the window not moved by the user meanwhile;
// where the platform cannot tell, it reads as the made-up corner 0, 0).
struct PlaceCase {
    const char* name;
    bool platformReportsPlace;
    ScreenPoint stored;
    std::vector<PlaceRect> screens;
    ScreenPoint used;
    ScreenPoint saved;
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

const PlaceRect kLeftScreen{0, 0, 1920, 1080};
const PlaceRect kRightScreen{1920, 0, 1280, 1024};
const PlaceRect kPanelAtTop{0, 32, 1920, 1048}; // a screen whose top strip is the desktop's panel

class WindowPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlaceTest, startPlacesTheTitleBarOnAScreenAndCloseKeepsWhatIsKnown)
{
    const PlaceCase& c = GetParam();
    const PlaceRect outer{c.stored.left, c.stored.top, 640, 540};
    const ScreenPoint used = reachablePlace(outer, c.screens);
    EXPECT_EQ(used.left, c.used.left);
    EXPECT_EQ(used.top, c.used.top);

    const ScreenPoint shown = c.platformReportsPlace ? used : ScreenPoint{0, 0};
    const ScreenPoint saved = placeToStore(c.platformReportsPlace, c.stored, shown);
    EXPECT_EQ(saved.left, c.saved.left);
    EXPECT_EQ(saved.top, c.saved.top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlaceTest,
    ::testing::Values(
        PlaceCase{"onScreen", true, {10, 10}, {kLeftScreen}, {10, 10}, {10, 10}},
        PlaceCase{"slightlyLeftOfTheEdge", true, {-3, 10}, {kLeftScreen}, {-3, 10}, {-3, 10}},
        PlaceCase{"titleBarAboveTheScreen", true, {-3, -30}, {kLeftScreen}, {0, 0}, {0, 0}},
        PlaceCase{"underThePanel", true, {100, 5}, {kPanelAtTop}, {100, 32}, {100, 32}},
        PlaceCase{"farRight_onlyAFewPixelsShow",
                  true,
                  {1900, 100},
                  {kLeftScreen},
                  {1280, 100},
                  {1280, 100}},
        PlaceCase{"belowTheBottom", true, {200, 1075}, {kLeftScreen}, {200, 540}, {200, 540}},
        PlaceCase{"onTheSecondScreen",
                  true,
                  {2500, 300},
                  {kLeftScreen, kRightScreen},
                  {2500, 300},
                  {2500, 300}},
        PlaceCase{"aScreenSinceUnplugged",
                  true,
                  {3500, 200},
                  {kLeftScreen, kRightScreen},
                  {2560, 200},
                  {2560, 200}},
        PlaceCase{"farAway_nearestScreenWins",
                  true,
                  {-5000, 900},
                  {kLeftScreen, kRightScreen},
                  {0, 540},
                  {0, 540}},
        PlaceCase{"noScreenKnown", true, {-3, -30}, {}, {-3, -30}, {-3, -30}},
        PlaceCase{
            "waylandKeepsTheStoredPlace", false, {300, 200}, {kLeftScreen}, {300, 200}, {300, 200}},
        PlaceCase{"waylandKeepsEvenAnOffScreenPlace",
                  false,
                  {-3, -30},
                  {kLeftScreen},
                  {0, 0},
                  {-3, -30}}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.name); });

TEST(WindowPlaceRulesTest, windowLargerThanTheScreen_keepsItsTitleBarOnIt)
{
    const ScreenPoint place = reachablePlace({-50, -40, 2500, 1500}, {kLeftScreen});
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
}

TEST(WindowPlaceRulesTest, narrowWindow_needsOnlyItsOwnWidthOnScreen)
{
    // A 40 pixel wide window wholly on the screen is reachable though narrower than the grip.
    const ScreenPoint place = reachablePlace({1880, 10, 40, 100}, {kLeftScreen});
    EXPECT_EQ(place.left, 1880);
    EXPECT_EQ(place.top, 10);
}

} // namespace
} // namespace vorpel
