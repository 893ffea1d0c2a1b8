#include "forms/FormPlacement.h"

#include "platform/ScreenPlaces.h"

#include <QWidget>

namespace vorpel {
namespace {

// The window's outer size. Before the window system has framed it, its frame is taken to be the
// main window's: the rules place windows by their outer rectangles.
QSize outerSize(const QWidget& self, const QWidget& mainWindow)
{
    const QMargins own = frameMargins(self);
    const QMargins frame = own.isNull() ? frameMargins(mainWindow) : own;
    return self.size().grownBy(frame);
}

void moveReachable(QWidget& self, QPoint outer, const QWidget& mainWindow)
{
    const QPoint place = reachableOuterPlace(QRect(outer, outerSize(self, mainWindow)));
    moveOuterTo(self, place, frameMargins(mainWindow));
}

} // namespace

void centreOver(QWidget& self, ScreenPoint origin, const QWidget& mainWindow)
{
    const QRect main = mainWindow.frameGeometry();
    const QSize own = outerSize(self, mainWindow);
    const int top = origin.top + main.height() / 2 - own.height() / 2;
    const int left = origin.left + main.width() / 2 - own.width() / 2;
    moveReachable(self, QPoint(left, top), mainWindow);
}

void placeAt(QWidget& self, ScreenPoint origin, const QWidget& mainWindow)
{
    moveReachable(self, QPoint(origin.left, origin.top), mainWindow);
}

ScreenPoint outerTopLeft(const QWidget& window)
{
    const QPoint p = window.frameGeometry().topLeft();
    return ScreenPoint{p.x(), p.y()};
}

} // namespace vorpel
