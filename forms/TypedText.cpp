#include "forms/TypedText.h"

#include "platform/Codec.h"
#include "platform/Dialogs.h"

namespace vorpel {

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
