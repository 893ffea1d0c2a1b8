#pragma once
// The border the secondary windows share: fixed, non-sizable, with only the close box.

class QDialog;

namespace vorpel {

// Title bar with the close box only; the designed size cannot be changed.
void setFixedDialogBorder(QDialog& dialog);

} // namespace vorpel
