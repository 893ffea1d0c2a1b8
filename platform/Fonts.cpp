#include "platform/Fonts.h"

#include <QStringList>

namespace vorpel {

namespace {

const QString proportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString fixedGothic = QStringLiteral("ＭＳ ゴシック");

void substituteOnce(const QString& family, const QString& substitute)
{
    if (!QFont::substitutes(family).contains(substitute))
        QFont::insertSubstitution(family, substitute);
}

} // namespace

void installFontSubstitutions()
{
    substituteOnce(proportionalGothic, QStringLiteral("IPAPGothic"));
    substituteOnce(fixedGothic, QStringLiteral("IPAGothic"));
}

QFont windowFont()
{
    QFont font(proportionalGothic);
    font.setPixelSize(12);
    return font;
}

QFont listFont()
{
    QFont font(fixedGothic);
    font.setPixelSize(15);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace vorpel
