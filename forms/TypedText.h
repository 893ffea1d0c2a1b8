#pragma once
// Text the user typed, as the code page 932 bytes the program keeps. A character that code page
// 932 cannot hold is refused with a message naming it, instead of being replaced.
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace vorpel {

class Dialogs;

// The bytes; none after the warning (at owner's +50/+50) that names the first character refused.
std::optional<std::string> typedTextToCp932(Dialogs& dialogs, QWidget& owner, const QString& text);

} // namespace vorpel
