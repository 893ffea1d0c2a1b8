#include "app/LineWidthMeter.h"

#include "platform/Codec.h"

#include <algorithm>
#include <limits>

namespace vorpel {

namespace {

// Rounding of the summed advances against the font's own measure of the line.
constexpr int kSlackPixels = 2;
// Exact measures that must agree with the estimates before the estimates are trusted.
constexpr int kConfirmations = 64;
// Lines longer than this are summed from kept advances (wider than any screen by far).
constexpr std::size_t kLongLineBytes = 4096;

} // namespace

LineWidthMeter::LineWidthMeter(const QFont& font) : font_(font), metrics_(font), fractional_(font)
{
    for (int c = 32; c < 128; ++c)
        asciiAdvance_[static_cast<std::size_t>(c)] =
            fractional_.horizontalAdvance(QChar(static_cast<char16_t>(c)));
}

int LineWidthMeter::width(std::string_view line) const
{
    if (line.size() > kLongLineBytes) {
        if (!longLines_)
            longLines_ = std::make_unique<CharAdvances>(font_);
        return qRound(longLines_->lineWidth(line));
    }
    return metrics_.horizontalAdvance(decodeCp932(line));
}

int LineWidthMeter::widest(const LinkLines& lines) const
{
    // First pass: ASCII lines are estimated from the table of advances, others measured
    // exactly. The estimate is the font's own measure unless the font kerns; the slack covers
    // rounding, and every line whose estimate comes that close to the best is measured exactly
    // in the second pass.
    std::vector<int> estimate(lines.size(), -1); // -1 marks a line measured exactly already
    int lowerBound = 0;
    int best = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        qreal sum = 0;
        bool ascii = true;
        for (const char ch : line) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 128 || c < 32) {
                ascii = false;
                break;
            }
            sum += asciiAdvance_[c];
        }
        if (ascii) {
            estimate[i] = qRound(sum);
            lowerBound = std::max(lowerBound, estimate[i] - kSlackPixels);
        } else {
            const int exactWidth = width(line);
            best = std::max(best, exactWidth);
            lowerBound = std::max(lowerBound, exactWidth);
        }
    }
    // Lines of equal width are common (NC names of one length): once enough of them have
    // measured exactly as estimated, the font evidently does not kern such text and the
    // estimates stand for the rest.
    int confirmed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (estimate[i] < 0 || estimate[i] + kSlackPixels < lowerBound)
            continue;
        if (confirmed >= kConfirmations) {
            best = std::max(best, estimate[i]);
            continue;
        }
        const int exactWidth = width(lines[i]);
        confirmed = exactWidth == estimate[i] ? confirmed + 1 : std::numeric_limits<int>::min();
        best = std::max(best, exactWidth);
    }
    return best;
}

} // namespace vorpel
