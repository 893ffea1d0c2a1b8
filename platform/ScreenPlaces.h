#pragma once
// The screens and what the platform tells of windows' places, for the rules of core/WindowPlace.
#include "core/WindowPlace.h"

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace vorpel {

// False where the window system keeps windows' places to itself (Wayland): a window there reads
// as standing at a made-up corner whatever the user did.
bool platformReportsWindowPlace();

// The outer top-left at which a window with this outer rectangle keeps its title bar on one of
// the screens (their areas without the desktop's panels).
QPoint reachableOuterPlace(const QRect& outer);

// The frame's margins around the window's inside, once the window system has framed it; empty
// before.
QMargins frameMargins(const QWidget& window);

// Moves the window so that its outer rectangle's top-left lands at outer. A window the window
// system has not framed yet is placed by its inside, which the frame then surrounds:
// expectedFrame (the frame the main window got) stands in for the frame still to come.
void moveOuterTo(QWidget& window, QPoint outer, const QMargins& expectedFrame);

} // namespace vorpel
