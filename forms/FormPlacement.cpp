#include "forms/FormPlacement.h"

#include <QWidget>

namespace vorpel {

void centreOver(QWidget& self, ScreenPoint origin, const QWidget& mainWindow)
{
    const QRect main = mainWindow.frameGeometry();
    const QRect own = self.frameGeometry();
    const int top = origin.top + main.height() / 2 - own.height() / 2;
    const int left = origin.left + main.width() / 2 - own.width() / 2;
    self.move(left, top);
}

ScreenPoint outerTopLeft(const QWidget& window)
{
    const QPoint p = window.frameGeometry().topLeft();
    return ScreenPoint{p.x(), p.y()};
}

} // namespace vorpel
