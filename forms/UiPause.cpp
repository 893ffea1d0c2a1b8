#include "forms/UiPause.h"

#include <QEventLoop>
#include <QTimer>

namespace vorpel {

void pauseKeepingUiAlive(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    // User input is held back: the pause only paces the display, it must not let a click start
    // something new in the middle of a command.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vorpel
