#pragma once
// Text the user typed, as the code page 932 bytes the program keeps. A character that code page
// 932 cannot hold is refused with a message naming it, instead of being replaced.
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace vorpel {

class Dialogs;

// Every line edit of form (an editable combo box's included) takes a typed, pasted or dropped
// character that code page 932 writes as another as that other (withCp932OwnCharacters): the
// field shows what will be saved and searched for.
void showFieldsInCp932Characters(QWidget& form);

// The bytes; none after the warning (at owner's +50/+50) that names the first character refused.
std::optional<std::string> typedTextToCp932(Dialogs& dialogs, QWidget& owner, const QString& text);

} // namespace vorpel
