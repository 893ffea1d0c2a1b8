#include "tests/forms/FakeMainWindow.h"

#include "core/JoinRules.h"
#include "system/JoinFiles.h"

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
    const QPoint p = widget.frameGeometry().topLeft();
    appState.WindowRect = ScreenPoint{p.x(), p.y()};
}

void FakeMainWindow::LoadLinkFile(const std::string& path)
{
    loadedLinkFiles.push_back(path);
}

void FakeMainWindow::appendTextFile(const std::string& path, JoinSink& output)
{
    buffer.takeText(output.recycledBuffer());
    LoadTextFile(path);
    std::string text = buffer.takePlainText();
    endLastLine(text);
    output.append(std::move(text));
}

void FakeMainWindow::LoadTextFile(const std::string& path)
{
    loadedTextFiles.push_back(path);
    if (onLoadTextFile)
        onLoadTextFile(path, buffer);
}

} // namespace vorpel::test
