/*
 * Sets one base font on the window and its own fonts on three controls; the edit and label differ
 * only in pixel size.
 */
#include "app/MainFormFonts.h"

#include "ui_MainForm.h"

#include "platform/Fonts.h"

namespace vorpel {

void applyMainFormFonts(QMainWindow& window, Ui::TForm1& ui)
{
    window.setFont(windowFont());
    QFont editFont = windowFont();
    editFont.setPixelSize(15);
    ui.LabeledEdit1->setFont(editFont);
    QFont labelFont = windowFont();
    labelFont.setPixelSize(16);
    ui.Label1->setFont(labelFont);
    ui.ListBox1->setFont(listFont());
}

} // namespace vorpel
