#pragma once
// What the secondary windows see of the main window TForm1. The main window implements it;
// window tests implement it with a small fake.
#include "core/AppState.h"
#include "core/LinkLines.h"

#include <string>
#include <vector>

class QWidget;

namespace vorpel {

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    virtual QWidget& window() = 0; // owner of dialogs; live position and size
    virtual AppState& state() = 0;

    // ListBox1: the shown lines and the selected index (-1 for none).
    virtual const LinkLines& shownLines() const = 0;
    virtual int selectedLine() const = 0;
    // Select a line without raising the click event (Label1 does not change).
    virtual void selectLineQuietly(int index) = 0;

    virtual void RememberWindowRect() = 0;
    virtual void LoadLinkFile(const std::string& path) = 0;

    // The main window's LabeledEdit1 (path of the loaded link file), code page 932.
    virtual std::string linkFileEditText() const = 0;
    virtual void setLinkFileEditText(const std::string& text) = 0;
};

} // namespace vorpel
