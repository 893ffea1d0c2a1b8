#pragma once
// The windows were drawn for "ＭＳ Ｐゴシック" and "ＭＳ ゴシック"; here the IPA fonts, which share
// their metrics, stand in for them.
#include <QFont>

namespace vorpel {

// Maps "ＭＳ Ｐゴシック" to "IPAPGothic" and "ＭＳ ゴシック" to "IPAGothic" through Qt's font
// substitution, for a window that names the designed families. Call once before the first
// window is built; calling it again changes nothing.
void installFontSubstitutions();

// The designed fonts, named by the IPA families that stand in for them: asked for a family it
// does not have, Qt first has fontconfig work out fallbacks for that name (milliseconds per
// family and script) before it gets to the substitute, and the main window waits for that.
QFont windowFont(); // "ＭＳ Ｐゴシック": IPAPGothic, 12 pixels
QFont listFont();   // "ＭＳ ゴシック": IPAGothic, 15 pixels, fixed pitch

} // namespace vorpel
