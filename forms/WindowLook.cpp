/*
 * Pins a dialog at its current size, so call it after layout and before showing: setWindowFlags
 * hides a visible window.
 */
#include "forms/WindowLook.h"

#include <QDialog>

namespace vorpel {

void setFixedDialogBorder(QDialog& dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(dialog.size());
}

} // namespace vorpel
