#include "platform/Fonts.h"

#include <QStringList>

namespace vorpel {

namespace {

const QString kProportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kFixedGothic = QStringLiteral("ＭＳ ゴシック");

void substituteOnce(const QString& family, const QString& substitute)
{
    if (!QFont::substitutes(family).contains(substitute))
        QFont::insertSubstitution(family, substitute);
}

} // namespace

void installFontSubstitutions()
{
    substituteOnce(kProportionalGothic, QStringLiteral("IPAPGothic"));
    substituteOnce(kFixedGothic, QStringLiteral("IPAGothic"));
}

QFont windowFont()
{
    QFont font(kProportionalGothic);
    font.setPixelSize(12);
    return font;
}

QFont listFont()
{
    QFont font(kFixedGothic);
    font.setPixelSize(15);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace vorpel
