#pragma once
// The widest shown line in a font, in pixels, over lists of a hundred thousand lines. Pure
// ASCII lines are summed from a table of advances; only lines that may be the widest are then
// measured exactly by the font (kerning and all), so the result equals measuring every line.
#include <QFontMetrics>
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
    static int slack(const std::string& line);

    QFontMetrics metrics_;
    std::array<int, 128> asciiAdvance_{};
};

} // namespace vorpel
