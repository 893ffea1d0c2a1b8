#include "forms/TypedText.h"

#include "platform/Codec.h"
#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QValidator>

namespace vorpel {

namespace {

// Accepts every text, turned into the characters code page 932 will write. A line edit takes
// the validator's changes to what was typed or pasted, in the same undo step.
class Cp932CharacterValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& /*position*/) const override
    {
        input = withCp932OwnCharacters(input); // one unit for one: the caret stays in place
        return Acceptable;
    }
};

} // namespace

void showFieldsInCp932Characters(QWidget& form)
{
    for (QLineEdit* field : form.findChildren<QLineEdit*>()) {
        if (field->validator() == nullptr)
            field->setValidator(new Cp932CharacterValidator(field));
    }
}

std::optional<std::string> typedTextToCp932(Dialogs& dialogs, QWidget& owner, const QString& text)
{
    EncodeResult encoded = encodeCp932(text);
    if (encoded.ok())
        return std::move(encoded.bytes);
    showWarning(
        dialogs, owner,
        QStringLiteral("「%1」はシフトJISで表せない文字です。\n使えない文字を除いて下さい。")
            .arg(encoded.failure->character));
    return std::nullopt;
}

} // namespace vorpel
