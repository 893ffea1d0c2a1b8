#pragma once
// The windows were drawn for "ＭＳ Ｐゴシック" and "ＭＳ ゴシック"; here the IPA fonts, which share
// their metrics, stand in for them through Qt's font substitution, so the forms keep the
// designed family names.
#include <QFont>

namespace vorpel {

// Maps "ＭＳ Ｐゴシック" to "IPAPGothic" and "ＭＳ ゴシック" to "IPAGothic". Call once before the
// first window is built; calling it again changes nothing.
void installFontSubstitutions();

QFont windowFont(); // "ＭＳ Ｐゴシック", 12 pixels
QFont listFont();   // "ＭＳ ゴシック", 15 pixels, fixed pitch

} // namespace vorpel
