#pragma once
// A stand-in for the main window TForm1, for tests of the secondary windows: a real QWidget
// (so positions and sizes are real), the shared state, the shown lines, and a record of the
// calls the windows make on it.
#include "core/AppState.h"
#include "core/TextBuffer.h"
#include "forms/MainWindowPort.h"

#include <QWidget>
#include <functional>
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
    TextBuffer& richEdit() override { return buffer; }
    void LoadTextFile(const std::string& path) override;
    // Through LoadTextFile and the buffer, so that onLoadTextFile stands for both.
    void appendTextFile(const std::string& path, JoinSink& output) override;

    QWidget widget;
    AppState appState;
    LinkLines lines;
    int selected = -1;
    std::string linkEdit;
    TextBuffer buffer;

    int rememberCalls = 0;
    std::vector<std::string> loadedLinkFiles;
    std::vector<std::string> loadedTextFiles;
    // What LoadTextFile does; by default it leaves the buffer as it is.
    std::function<void(const std::string&, TextBuffer&)> onLoadTextFile;
};

} // namespace vorpel::test
