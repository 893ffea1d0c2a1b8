#include "platform/ScreenPlaces.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace vorpel {

bool platformReportsWindowPlace()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPoint reachableOuterPlace(const QRect& outer)
{
    std::vector<PlaceRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        screens.push_back(PlaceRect{area.left(), area.top(), area.width(), area.height()});
    }
    const ScreenPoint place = reachablePlace(
        PlaceRect{outer.left(), outer.top(), outer.width(), outer.height()}, screens);
    return QPoint(place.left, place.top);
}

QMargins frameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void moveOuterTo(QWidget& window, QPoint outer, const QMargins& expectedFrame)
{
    // Before the native window exists, and once the frame is known, Qt places a window by its
    // outer corner itself. In between (a window being shown for the first time) it would put
    // the inside at the corner and the frame above it, a title bar's height too high.
    if (!window.testAttribute(Qt::WA_WState_Created) || !frameMargins(window).isNull()) {
        window.move(outer);
        return;
    }
    window.move(outer + QPoint(expectedFrame.left(), expectedFrame.top()));
}

} // namespace vorpel
