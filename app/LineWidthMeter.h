#pragma once
// The widest shown line in a font, in pixels, over lists of a hundred thousand lines. Pure
// ASCII lines are summed from a table of the font's fractional advances (which, rounded, is
// what the font measures for such a line); only lines that come within a hair of the widest are
// then measured by the font itself, so the result equals measuring every line. A line longer
// than any screen (a link file may hold one of megabytes) is summed from the characters'
// advances: laying it out whole would take seconds.
#include "core/LinkLines.h"

#include "app/CharAdvances.h"
#include <QFontMetrics>
#include <QFontMetricsF>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vorpel {

class LineWidthMeter {
public:
    explicit LineWidthMeter(const QFont& font);

    // Exact width of one shown line (code page 932) in the font.
    int width(std::string_view line) const;
    // The largest width among the lines (0 for none).
    int widest(const LinkLines& lines) const;

private:
    QFont font_;
    QFontMetrics metrics_;
    QFontMetricsF fractional_;
    // For lines of many kilobytes, measured from kept advances instead of laid out whole.
    mutable std::unique_ptr<CharAdvances> longLines_;
    std::array<qreal, 128> asciiAdvance_{};
};

} // namespace vorpel
