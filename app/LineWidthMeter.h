#pragma once
// The widest shown line in a font, in pixels, over lists of a hundred thousand lines. Pure
// ASCII lines are summed from a table of the font's fractional advances (which, rounded, is
// what the font measures for such a line); only lines that come within a hair of the widest are
// then measured by the font itself, so the result equals measuring every line.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <array>
#include <string>
#include <vector>

namespace vorpel {

class LineWidthMeter {
public:
    explicit LineWidthMeter(const QFont& font);

    // Exact width of one shown line (code page 932) in the font.
    int width(const std::string& line) const;
    // The largest width among the lines (0 for none).
    int widest(const std::vector<std::string>& lines) const;

private:
    QFontMetrics metrics_;
    QFontMetricsF fractional_;
    std::array<qreal, 128> asciiAdvance_{};
};

} // namespace vorpel
