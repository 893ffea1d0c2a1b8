#include "core/WindowPlace.h"

#include <algorithm>
#include <climits>

namespace vorpel {
namespace {

long long right(const PlaceRect& r)
{
    return static_cast<long long>(r.left) + r.width;
}

long long bottom(const PlaceRect& r)
{
    return static_cast<long long>(r.top) + r.height;
}

// Length of the overlap of [a0, a1) and [b0, b1), 0 when they do not meet.
long long overlap(long long a0, long long a1, long long b0, long long b1)
{
    return std::max(0LL, std::min(a1, b1) - std::max(a0, b0));
}

// Distance between two ranges along one axis, 0 when they meet.
long long gap(long long a0, long long a1, long long b0, long long b1)
{
    if (a1 <= b0)
        return b0 - a1;
    if (b1 <= a0)
        return a0 - b1;
    return 0;
}

bool titleBarOn(const PlaceRect& title, const PlaceRect& screen)
{
    const long long wanted = std::min<long long>(title.width, kReachableTitleBarWidth);
    return title.top >= screen.top && bottom(title) <= bottom(screen)
        && overlap(title.left, right(title), screen.left, right(screen)) >= std::max(1LL, wanted);
}

// Where a window of the given size lies whole on the screen, as near its own place as it can;
// a window larger than the screen keeps its top-left on the screen's.
int clampInto(long long start, long long length, long long areaStart, long long areaLength)
{
    const long long last = std::max(areaStart, areaStart + areaLength - length);
    return static_cast<int>(std::clamp(start, areaStart, last));
}

} // namespace

ScreenPoint reachablePlace(const PlaceRect& outer, const std::vector<PlaceRect>& screens,
                           int titleBarHeight)
{
    const ScreenPoint asGiven{outer.left, outer.top};
    if (screens.empty())
        return asGiven;
    const PlaceRect title{outer.left, outer.top, std::max(outer.width, 1),
                          std::clamp(titleBarHeight, 1, std::max(outer.height, 1))};
    for (const PlaceRect& screen : screens) {
        if (titleBarOn(title, screen))
            return asGiven;
    }
    const PlaceRect* nearest = &screens.front();
    long long nearestDistance = LLONG_MAX;
    for (const PlaceRect& screen : screens) {
        const long long dx = gap(title.left, right(title), screen.left, right(screen));
        const long long dy = gap(title.top, bottom(title), screen.top, bottom(screen));
        const long long distance = dx * dx + dy * dy;
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = &screen;
        }
    }
    return ScreenPoint{clampInto(outer.left, outer.width, nearest->left, nearest->width),
                       clampInto(outer.top, outer.height, nearest->top, nearest->height)};
}

ScreenPoint placeToStore(bool platformReportsPlace, ScreenPoint stored, ScreenPoint current)
{
    return platformReportsPlace ? current : stored;
}

} // namespace vorpel
