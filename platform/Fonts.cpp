/*
 * Registers substitutes under the designed family names, but builds both fonts from the substitute
 * families directly, so windowFont and listFont do not depend on installFontSubstitutions having
 * run.
 */
#include "platform/Fonts.h"

#include <QStringList>

namespace vorpel {

namespace {

const QString kProportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kFixedGothic = QStringLiteral("ＭＳ ゴシック");
const QString kIpaProportionalGothic = QStringLiteral("IPAPGothic");
const QString kIpaFixedGothic = QStringLiteral("IPAGothic");

void substituteOnce(const QString& family, const QString& substitute)
{
    if (!QFont::substitutes(family).contains(substitute))
        QFont::insertSubstitution(family, substitute);
}

} // namespace

void installFontSubstitutions()
{
    substituteOnce(kProportionalGothic, kIpaProportionalGothic);
    substituteOnce(kFixedGothic, kIpaFixedGothic);
}

QFont windowFont()
{
    QFont font(kIpaProportionalGothic);
    // A pixel size, unlike a point size, does not change with the screen's DPI.
    font.setPixelSize(12);
    return font;
}

QFont listFont()
{
    QFont font(kIpaFixedGothic);
    font.setPixelSize(15);
    font.setFixedPitch(true);
    // Steers Qt towards a monospaced family should IPAGothic not be installed.
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace vorpel
