#pragma once
// The application's standard error box at the boundary of each command: an error that no
// command handled ends that command, is shown with the system's text, and the program goes on.
#include "core/FileError.h"
#include "platform/Dialogs.h"

#include <QString>
#include <functional>

class QWidget;

namespace vorpel {

// The error's message template with its "%s" replaced by the path (fileErrorMessage).
QString errorText(const FileError& error);

// Runs a command. A FileError, another std::exception or anything else that escapes it is
// shown through dialogs as an ErrorBox owned by owner. Returns false when it caught something.
bool runCommand(Dialogs& dialogs, QWidget* owner, const std::function<void()>& command);

} // namespace vorpel
