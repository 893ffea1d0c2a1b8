#pragma once
// The real dialogs: QMessageBox for messages, non-native QFileDialog for files and folders, a Qt
// about box. The methods stay virtual so the program may replace fileDialog for the open dialog
// with a preview.
#include "platform/Dialogs.h"

#include <memory>

namespace vorpel {

class DriveFileDialog;
class FileNamespace;

class QtDialogs : public Dialogs {
public:
    // files: the drives the file dialogs list in their side panel and take typed program paths
    // through; null for dialogs without drives.
    explicit QtDialogs(const FileNamespace* files = nullptr);
    ~QtDialogs() override = default;

    // WarningDialog: warning icon, caption "警告", top-left at request.position.
    // SystemBox: request.caption and request.icon, centred on the screen.
    // ErrorBox: error icon, caption "Vorpel" (the application's title).
    // Escape answers Cancel, else No, as a system box does; with neither it answers Ok.
    DialogButton message(const MessageRequest& request) override;

    // Open (OpenWithPreview falls back to Open here) and Save, non-native.
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) override;

    // A non-native directory chooser titled request.title, starting in request.startFolder
    // when that folder exists.
    std::optional<QString> browseFolder(const FolderRequest& request) override;

    // Product text, maker line and the program icon (QApplication::windowIcon).
    void about(QWidget* owner, const QString& productText, const QString& makerLine) override;

    // A line that shows no character of what is typed, OK and キャンセル; on the topmost modal
    // window, so that it can be answered over a progress window.
    std::optional<QString> password(const PasswordRequest& request) override;

protected:
    // The dialog fileDialog configures and runs: a plain QFileDialog here. The program returns
    // its open dialog with a preview for FileDialogKind::OpenWithPreview.
    virtual std::unique_ptr<DriveFileDialog> newFileDialog(const FileDialogRequest& request);

private:
    const FileNamespace* files_;
};

} // namespace vorpel
