/*
 * Keeps the advances of code page 932 characters in two tables and sums them to answer width
 * questions. The constructor measures the 256 single bytes up front, while advanceAt measures a
 * double-byte character when it is first met and fills its slot. lineWidth and visibleSpan walk a
 * line from its start, so their cost grows with the bytes passed.
 */
#include "app/CharAdvances.h"

#include "core/Cp932Text.h"
#include "platform/Codec.h"

namespace vorpel {

namespace {

constexpr float kUnknown = -1.0f;

// Leads 0x81 to 0x9F take rows 0 to 30, and 0xE0 to 0xFC take rows 31 to 59. Lead 0xE0 with trail
// 0x40 gives 31 * 256 + 64 = 8000.
std::size_t pairIndex(unsigned char lead, unsigned char trail)
{
    const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
    return row * 256u + trail;
}

} // namespace

CharAdvances::CharAdvances(const QFont& font) : metrics_(font), pairs_(60 * 256, kUnknown)
{
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        single_[b] = metrics_.horizontalAdvance(decodeCp932(std::string_view(&c, 1)));
    }
}

// pos must lie inside the line. A lead byte that ends the line counts as one byte.
qreal CharAdvances::advanceAt(std::string_view line, std::size_t pos, std::size_t& length) const
{
    const auto lead = static_cast<unsigned char>(line[pos]);
    length = pos + 1 < line.size() && cp932::isLeadByte(lead) ? 2 : 1;
    if (length == 1)
        return single_[lead];
    float& advance = pairs_[pairIndex(lead, static_cast<unsigned char>(line[pos + 1]))];
    if (advance == kUnknown)
        advance = static_cast<float>(metrics_.horizontalAdvance(decodeCp932(line.substr(pos, 2))));
    return advance;
}

qreal CharAdvances::lineWidth(std::string_view line) const
{
    qreal width = 0;
    for (std::size_t pos = 0, length = 0; pos < line.size(); pos += length) {
        const auto c = static_cast<unsigned char>(line[pos]);
        if (c < 0x80) { // the common case, without a call
            width += single_[c];
            length = 1;
            continue;
        }
        width += advanceAt(line, pos, length);
    }
    return width;
}

CharAdvances::Span CharAdvances::visibleSpan(std::string_view line, qreal left, qreal right) const
{
    Span span;
    qreal x = 0;
    std::size_t pos = 0;
    std::size_t length = 0;
    // Characters that end before the left edge are passed over.
    for (; pos < line.size(); pos += length) {
        const auto c = static_cast<unsigned char>(line[pos]);
        qreal advance;
        if (c < 0x80) {
            advance = single_[c];
            length = 1;
        } else {
            advance = advanceAt(line, pos, length);
        }
        // With advances of 10, left 25 and right 45, the span holds characters 2 to 4 and x is 20.
        if (x + advance > left)
            break;
        x += advance;
    }
    span.begin = pos;
    span.x = x;
    for (; pos < line.size() && x < right; pos += length)
        x += advanceAt(line, pos, length);
    span.end = pos;
    return span;
}

} // namespace vorpel
