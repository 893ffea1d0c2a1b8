#pragma once
// Where the secondary windows stand: centred over a point of the main window, or at its corner,
// and always where the user can reach their title bars.
#include "core/AppState.h"

class QWidget;

namespace vorpel {

// top = origin.top + mainHeight / 2 - ownHeight / 2, left likewise (outer sizes, integer
// halves rounded toward zero). The scan and copy windows pass the remembered WindowRect, the
// join window the main window's current position. A place that would leave the title bar off
// every screen is moved onto the nearest one.
void centreOver(QWidget& self, ScreenPoint origin, const QWidget& mainWindow);

// The window's outer top-left corner at origin (moved onto a screen as centreOver does).
void placeAt(QWidget& self, ScreenPoint origin, const QWidget& mainWindow);

// The main window's outer top-left corner now.
ScreenPoint outerTopLeft(const QWidget& window);

} // namespace vorpel
