#pragma once
// The main window's fonts, set on its controls once they are made. Shared with the start-up
// benchmark, which builds the same controls without the program to measure what Qt alone costs.
class QMainWindow;
namespace Ui {
class TForm1;
}

namespace vorpel {

void applyMainFormFonts(QMainWindow& window, Ui::TForm1& ui);

} // namespace vorpel
