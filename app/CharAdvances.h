#pragma once
// The advance of each code page 932 character in one font, measured once and kept, so that the
// width of a line, or the part of it a window can show, is summed without laying the line out.
// A line of ten megabytes is then measured and drawn piece by piece like a short one.
#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <string_view>
#include <vector>

namespace vorpel {

class CharAdvances {
public:
    explicit CharAdvances(const QFont& font);

    // The advance of the character that starts at pos; length receives its byte length.
    qreal advanceAt(std::string_view line, std::size_t pos, std::size_t& length) const;
    // The width of the whole line: the sum of its characters' advances.
    qreal lineWidth(std::string_view line) const;

    // The bytes of the line that fall between the horizontal positions left and right
    // (pixels from the start of the line), whole characters only, and where the first of them
    // starts.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
        qreal x = 0;
    };
    Span visibleSpan(std::string_view line, qreal left, qreal right) const;

private:
    QFontMetricsF metrics_;
    std::array<qreal, 256> single_{};
    // Double-byte characters: 60 lead bytes by 256 trail bytes, measured when first met.
    mutable std::vector<float> pairs_;
};

} // namespace vorpel
