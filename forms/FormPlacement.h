#pragma once
// Where the secondary windows stand: centred over a point of the main window.
#include "core/AppState.h"

class QWidget;

namespace vorpel {

// top = origin.top + mainHeight / 2 - ownHeight / 2, left likewise (outer sizes, integer
// halves rounded toward zero). The scan and copy windows pass the remembered WindowRect, the
// join window the main window's current position.
void centreOver(QWidget& self, ScreenPoint origin, const QWidget& mainWindow);

// The main window's outer top-left corner now.
ScreenPoint outerTopLeft(const QWidget& window);

} // namespace vorpel
