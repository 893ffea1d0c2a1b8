#pragma once
// Icons made when they are first drawn or measured instead of when a window is built. Reading an
// icon decodes every size stored for it (and loads Qt's image plugins on the first one); the
// main window's buttons and the window icon need none of that until the window is drawn, and
// the window should appear without waiting for it.
#include <QIcon>
#include <functional>

namespace vorpel {

// An icon that calls make once, on first use, and from then on is exactly the icon it returned.
// Only for icons known to exist: until it is made, the icon reports itself as not null (a
// button lays out the room for its picture without making it).
QIcon deferredIcon(std::function<QIcon()> make);

} // namespace vorpel
