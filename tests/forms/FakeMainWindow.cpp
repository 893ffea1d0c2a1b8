/*
 * Starts the fake with a fixed window rectangle, version text and mask number; loading a link file
 * only notes its path.
 */
#include "tests/forms/FakeMainWindow.h"

namespace vorpel::test {

FakeMainWindow::FakeMainWindow()
{
    widget.setGeometry(10, 10, 640, 540);
    appState.VersionText = "1.03";
    appState.Mask_No = 1;
}

void FakeMainWindow::RememberWindowRect()
{
    ++rememberCalls;
    // The corner of the frame, title bar included, not of the client area.
    const QPoint p = widget.frameGeometry().topLeft();
    appState.WindowRect = ScreenPoint{p.x(), p.y()};
}

void FakeMainWindow::LoadLinkFile(const std::string& path)
{
    loadedLinkFiles.push_back(path);
}

} // namespace vorpel::test
