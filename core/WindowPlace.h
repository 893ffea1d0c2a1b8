#pragma once
// Where a window may stand so that the user can reach it: its title bar on a screen. Places are
// outer rectangles (frame included), in screen pixels, as the settings store them.
#include "core/AppState.h"

#include <vector>

namespace vorpel {

struct PlaceRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Height of the strip at a window's top the user grabs to move it, before the window system has
// framed the window and told its real height.
inline constexpr int kAssumedTitleBarHeight = 30;
// How much of the title bar's width must lie on a screen for the user to take hold of it.
inline constexpr int kReachableTitleBarWidth = 64;

// The window's outer top-left: where it stands when its whole title bar height and at least
// kReachableTitleBarWidth of its width (all of a narrower window) lie on one screen's area;
// otherwise moved onto the nearest screen, kept whole on it as far as it fits. With no screen
// known the place is kept.
ScreenPoint reachablePlace(const PlaceRect& outer, const std::vector<PlaceRect>& screens,
                           int titleBarHeight = kAssumedTitleBarHeight);

// The place the settings keep when the window closes: where it stands when the platform reports
// windows' places; the place it was started with where the platform cannot say (every window
// there reads as standing at the same made-up corner, which must not replace the user's place).
ScreenPoint placeToStore(bool platformReportsPlace, ScreenPoint stored, ScreenPoint current);

} // namespace vorpel
