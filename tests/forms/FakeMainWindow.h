#pragma once
// A stand-in for the main window TForm1, for tests of the secondary windows: a real QWidget
// (so positions and sizes are real), the shared state, the shown lines, and a record of the
// calls the windows make on it.
#include "core/AppState.h"
#include "forms/MainWindowPort.h"

#include <QWidget>
#include <string>
#include <vector>

namespace vorpel::test {

class FakeMainWindow : public MainWindowPort {
public:
    FakeMainWindow();

    QWidget& window() override { return widget; }
    AppState& state() override { return appState; }
    const LinkLines& shownLines() const override { return lines; }
    int selectedLine() const override { return selected; }
    void selectLineQuietly(int index) override { selected = index; }
    void RememberWindowRect() override;
    void LoadLinkFile(const std::string& path) override;
    std::string linkFileEditText() const override { return linkEdit; }
    void setLinkFileEditText(const std::string& text) override { linkEdit = text; }

    QWidget widget;
    AppState appState;
    LinkLines lines;
    int selected = -1;
    std::string linkEdit;

    int rememberCalls = 0;
    std::vector<std::string> loadedLinkFiles;
};

} // namespace vorpel::test
