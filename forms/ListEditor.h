#pragma once
// The list editor Form3: the loaded link file (or a new one) as plain text, a helper that puts
// "FILE=" plus a picked file's path on the clipboard, and saving that writes the file and
// reloads it into the main window. The window's close box asks nothing and drops the changes.
#include "platform/ByteMarkTextEdit.h"
#include "platform/Codec.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace Ui {
class TForm3;
}

namespace vorpel {

class MainWindowPort;
struct Services;

class TForm3 : public QDialog {
    Q_OBJECT

public:
    TForm3(MainWindowPort& main, Services& services, QWidget* parent = nullptr);
    ~TForm3() override;

    // A freshly opened text counts as unchanged.
    void FormShow();
    // Picks a file in the open dialog with preview; its path (as a program path) goes into
    // LabeledEdit1. Cancelling leaves the field as it was.
    void BitBtn1Click();
    // Puts "FILE=" plus the field's text on the clipboard and empties the field.
    void BitBtn2Click();
    // Pastes the clipboard's text at the caret, replacing any selection.
    void EditPasteExecute();
    // Saves (asking for a name in new mode), reloads the list in the main window and closes.
    // After a failed write, or a text that code page 932 cannot hold, the editor stays open.
    void BitBtn3Click();
    // Closes, asking first whether to drop the changes; "No" saves as BitBtn3Click does.
    void BitBtn4Click();

    ByteMarkTextEdit* RichEdit1 = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QAction* EditPaste = nullptr; // the one action of ActionList1
    QMenuBar* MainMenu1 = nullptr;
    QAction* N1 = nullptr;       // MainMenu1's item, bound to EditPaste
    QMenu* PopupMenu1 = nullptr; // RichEdit1's context menu
    QAction* N2 = nullptr;       // PopupMenu1's item, bound to EditPaste

    // Shows a link file's text (its bytes as editorTextFromFile gives them), and keeps them:
    // a line the user does not change is written back with the bytes it was read with. A very
    // long line is shown as rows and saved as the one line it is.
    void showLoadedText(std::string editorText);

protected:
    // Becoming visible runs FormShow; a window restored by the desktop is not a new opening
    // and keeps its modified flag.
    void showEvent(QShowEvent* event) override;
    // Escape does not close the editor: a stray key must not drop an edited list unasked.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The save of BitBtn3Click; true when the editor may close.
    bool saveList();
    // Writes the bytes to LinkFile, replacing the old file atomically (the old file stays whole
    // on failure). Throws FileError::cannotWrite.
    void writeLinkFile(const std::string& bytes);
    void showRichEditMenu(const QPoint& position);
    // The warning for a text that cannot be saved, naming the character and where it stands.
    void showRefusal(const UnencodableChar& bad, const QString& text);
    // The warning for typed or pasted text that RichEdit1 did not take.
    void showTypedRefusal(const QString& character);

    MainWindowPort& main_;
    Services& services_;
    std::unique_ptr<Ui::TForm3> ui_;
    // What SaveDialog1 keeps from one use to the next: the default extension (carried over when
    // Mask_No names no filter entry) and the file chosen last (offered again).
    QString saveDialogExtension_;
    QString saveDialogFileName_;
    std::string loadedText_; // the text shown at opening, as bytes (empty in new mode)
};

// Prepares the editor for new mode (the main window's link-file field is empty) or edit mode
// (the field's file loaded), as runEditCommand does before showing it. False when the file of
// edit mode could not be read: the error box has been shown and the editor must not open.
bool prepareListEditor(MainWindowPort& main, Services& services, TForm3& editor);

// The main window's "ﾘｽﾄ編集/新規": prepares the editor and shows it modally.
void runEditCommand(MainWindowPort& main, Services& services, TForm3& editor);

} // namespace vorpel
