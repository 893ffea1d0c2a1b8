/*
 * Maps the button pressed in one message box to a ReplaceAnswer and keeps nothing between calls,
 * so remembering a YesToAll is left to the caller.
 */
#include "platform/ReplaceQuestion.h"

#include "platform/Dialogs.h"

namespace vorpel {

ReplaceAnswer askReplace(Dialogs& dialogs, QWidget* owner, const QString& shownTarget,
                         const QString& caption)
{
    // A "%1" inside the target's own name stays as it is, since arg runs only once.
    const QString text = QStringLiteral("%1 は既に有ります。\n置き換えますか？").arg(shownTarget);
    const DialogButton answer = showMessageBox(
        dialogs, owner, text, caption, MessageIcon::Question,
        {DialogButton::Yes, DialogButton::YesToAll, DialogButton::No, DialogButton::Cancel});
    switch (answer) {
    case DialogButton::Yes:
        return ReplaceAnswer::Yes;
    case DialogButton::YesToAll:
        return ReplaceAnswer::YesToAll;
    case DialogButton::No:
        return ReplaceAnswer::No;
    // An answer outside the four buttons also lands here, so it never counts as consent.
    default:
        return ReplaceAnswer::Cancel; // the close box counts as Cancel
    }
}

} // namespace vorpel
