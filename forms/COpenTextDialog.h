#pragma once
// The program's open dialog: the standard (non-native) file dialog made 145 pixels taller, with
// a check box and a text box in the new strip that show the beginning of the selected file when
// it looks like text. Created, configured, run and destroyed for one use.
#include "platform/DriveFileDialog.h"

class QCheckBox;
class QPlainTextEdit;
class QShowEvent;

namespace vorpel {

class Dialogs;
class SystemCalls;

class COpenTextDialog : public DriveFileDialog {
    Q_OBJECT

public:
    // Builds the base dialog only; the preview controls appear when the dialog is shown.
    // dialogs: where the warnings and error boxes go. sys: reads the previewed files.
    COpenTextDialog(Dialogs& dialogs, SystemCalls& sys, QWidget* owner);

    // Grows the dialog by the preview strip, centres it on the screen and creates the two
    // controls in the strip. Runs once, when the dialog is first shown.
    void DoShow();
    // Removes the preview controls; the dialog itself is destroyed by its user.
    void DoClose();
    // Shows the beginning of the file at hostPath, or empties the box (folder, nothing there,
    // preview switched off), or says the file cannot be previewed.
    void DoSelectionChange(const QString& hostPath);

    // True when none of the first min(length, 100) bytes is a NUL.
    static bool IsTextFile(const char* buffer, int length);

    // Both null until the dialog is shown, and again after it has closed.
    QPlainTextEdit* PreviewMemo = nullptr;
    QCheckBox* PreviewCheckBox = nullptr;

    // Height of the strip added below the dialog's own controls.
    static constexpr int kPreviewStripHeight = 145;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Dialogs& dialogs_;
    SystemCalls& sys_;
};

} // namespace vorpel
