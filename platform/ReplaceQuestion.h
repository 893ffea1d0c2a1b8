#pragma once
// The question asked when a program's target already exists, the same in every window that
// writes programs (the copy, the send to a machine): はい, すべてはい, いいえ and キャンセル.
#include "system/CopyEngine.h" // ReplaceAnswer

#include <QString>

class QWidget;

namespace vorpel {

class Dialogs;

// Asks through dialogs, as a plain question box titled caption, whether the program at
// shownTarget (already as the window shows it) is replaced. Closing the box without a button
// counts as Cancel.
ReplaceAnswer askReplace(Dialogs& dialogs, QWidget* owner, const QString& shownTarget,
                         const QString& caption);

} // namespace vorpel
