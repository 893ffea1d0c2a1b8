// Kept advances stand in for laying out lines longer than any screen: the span they pick must
// be whole characters covering the viewport, placed where the whole line puts them.
#include "app/CharAdvances.h"
#include "app/LineWidthMeter.h"
#include "platform/Codec.h"
#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vorpel {
namespace {

TEST(CharAdvances, visibleSpan_isTheWholeCharactersBetweenTheEdges)
{
    installFontSubstitutions();
    const CharAdvances advances(listFont());
    // ASCII, double-byte characters ("表" is 0x95 0x5C) and half-width katakana, repeated.
    std::string line;
    for (int i = 0; i < 2000; ++i)
        line += i % 3 == 0 ? "AB" : i % 3 == 1 ? "\x95\x5C" : "\xB1";

    for (const qreal left : {0.0, 1.0, 333.3, 7000.0}) {
        const qreal right = left + 629;
        const CharAdvances::Span span = advances.visibleSpan(line, left, right);
        // Starts on a character boundary no further right than the left edge, with the
        // character there reaching past it.
        std::size_t pos = 0;
        qreal x = 0;
        std::size_t length = 0;
        while (pos < span.begin)
            x += advances.advanceAt(line, pos, length), pos += length;
        EXPECT_EQ(pos, span.begin);
        EXPECT_DOUBLE_EQ(x, span.x);
        EXPECT_LE(span.x, left);
        EXPECT_GT(span.x + advances.advanceAt(line, span.begin, length), left);
        // Ends on a boundary at or past the right edge, its last character starting before it.
        qreal lastStart = x;
        while (pos < span.end) {
            lastStart = x;
            x += advances.advanceAt(line, pos, length);
            pos += length;
        }
        EXPECT_EQ(pos, span.end);
        EXPECT_GE(x, right);
        EXPECT_LT(lastStart, right);
    }
    // Past the end of the line nothing is visible.
    const CharAdvances::Span beyond = advances.visibleSpan("short", 5000, 5629);
    EXPECT_EQ(beyond.begin, beyond.end);
}

TEST(CharAdvances, aLongLineMeasures_likeTheFontLayingItOut)
{
    installFontSubstitutions();
    std::string line;
    for (int i = 0; line.size() < 6000; ++i)
        line += "FILE=C:\\NC\\O" + std::to_string(1000 + i) + ".NC ;\x95\x5C\x8E\xA6 ";
    const QFont font = windowFont();
    const qreal exact = QFontMetricsF(font).horizontalAdvance(decodeCp932(line));
    EXPECT_NEAR(LineWidthMeter(font).width(line), exact, 2 + exact / 1000);
}

} // namespace
} // namespace vorpel
