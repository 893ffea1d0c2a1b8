#pragma once
// Every modal question of the program goes through this service, so that window tests can
// script the answers and check texts, captions, icons, buttons and positions.
// QtDialogs (QtDialogs.h) shows real dialogs; tests use ScriptedDialogs (tests/support/qt).
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace vorpel {

enum class DialogButton { Ok, Yes, No, Cancel, YesToAll };

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageKind {
    WarningDialog, // the platform's warning-kind message dialog: caption "警告", placed at a position
    SystemBox,     // a plain system message box: the caller's caption and icon, centred
    ErrorBox,      // the application's standard error box for an error no command handled
};

struct MessageRequest {
    MessageKind kind = MessageKind::SystemBox;
    QWidget* owner = nullptr;
    QString text;
    QString caption; // "警告" for WarningDialog
    MessageIcon icon = MessageIcon::Information;
    std::vector<DialogButton> buttons; // in the order shown
    std::optional<QPoint> position;    // top-left corner on screen; none = centred
};

// Open and save dialogs. Filters use the program's "description|pattern|..." notation, already
// decoded to Unicode; paths are host paths.
enum class FileDialogKind { Open, OpenWithPreview, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QWidget* owner = nullptr;
    QString title;
    QString filter;           // "desc|pat|desc|pat|"
    int filterIndex = 1;      // 1-based
    QString fileName;         // initial file name
    QString initialFolder;    // host folder; empty = the dialog's own choice
    QString defaultExtension; // added to a typed name without extension; empty = none
    bool overwritePrompt = false;
};

struct FileDialogResult {
    QString path;        // host path of the chosen file
    int filterIndex = 1; // 1-based entry selected when the dialog closed
};

struct FolderRequest {
    QWidget* owner = nullptr;
    QString title;
    QString startFolder; // host folder, empty = no selection
};

// A password typed by the user for one connection, never shown as it is typed.
struct PasswordRequest {
    QWidget* owner = nullptr;
    QString title;
    QString label; // what the password is for
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual DialogButton message(const MessageRequest& request) = 0;
    virtual std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) = 0;
    // The chosen folder (host path), or none when cancelled.
    virtual std::optional<QString> browseFolder(const FolderRequest& request) = 0;
    // The about box: product text, maker line, the program icon.
    virtual void about(QWidget* owner, const QString& productText, const QString& makerLine) = 0;
    // The typed password, or none when cancelled. The caller uses it for one connection and
    // keeps it nowhere. A service that cannot ask answers none, as if the user had cancelled.
    virtual std::optional<QString> password(const PasswordRequest& request)
    {
        (void)request;
        return std::nullopt;
    }
};

// Where the warning-kind dialog of a window stands: the owner's outer left + 50, top + 50.
QPoint warningPosition(const QWidget& owner);

// The warning-kind message dialog ("警告", warning icon) at warningPosition(owner).
DialogButton showWarning(Dialogs& dialogs, QWidget& owner, const QString& text,
                         std::vector<DialogButton> buttons = {DialogButton::Ok});

// A plain system message box, centred.
DialogButton showMessageBox(Dialogs& dialogs, QWidget* owner, const QString& text,
                            const QString& caption, MessageIcon icon,
                            std::vector<DialogButton> buttons = {DialogButton::Ok});

} // namespace vorpel
