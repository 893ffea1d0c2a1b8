/*
 * Builds the requests for the warning dialog and the plain system box, and returns the answer of
 * the Dialogs service unchanged.
 */
#include "platform/Dialogs.h"

#include <QWidget>

namespace vorpel {

QPoint warningPosition(const QWidget& owner)
{
    // frameGeometry includes the title bar and borders, so a window whose outer corner is at (200,
    // 100) gives (250, 150).
    return owner.frameGeometry().topLeft() + QPoint(50, 50);
}

DialogButton showWarning(Dialogs& dialogs, QWidget& owner, const QString& text,
                         std::vector<DialogButton> buttons)
{
    MessageRequest request;
    request.kind = MessageKind::WarningDialog;
    request.owner = &owner;
    request.text = text;
    request.caption = QStringLiteral("警告");
    request.icon = MessageIcon::Warning;
    request.buttons = std::move(buttons);
    request.position = warningPosition(owner);
    return dialogs.message(request);
}

DialogButton showMessageBox(Dialogs& dialogs, QWidget* owner, const QString& text,
                            const QString& caption, MessageIcon icon,
                            std::vector<DialogButton> buttons)
{
    // The position stays unset, which is what asks for a centred box; owner may therefore be null
    // here, unlike in showWarning.
    MessageRequest request;
    request.kind = MessageKind::SystemBox;
    request.owner = owner;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = std::move(buttons);
    return dialogs.message(request);
}

} // namespace vorpel
