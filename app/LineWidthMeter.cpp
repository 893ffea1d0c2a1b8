#include "app/LineWidthMeter.h"

#include "platform/Codec.h"

#include <algorithm>

namespace vorpel {

LineWidthMeter::LineWidthMeter(const QFont& font) : metrics_(font)
{
    for (int c = 0; c < 128; ++c) {
        asciiAdvance_[static_cast<std::size_t>(c)] =
            c < 32 ? 0 : metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    }
}

int LineWidthMeter::width(const std::string& line) const
{
    return metrics_.horizontalAdvance(decodeCp932(line));
}

int LineWidthMeter::widest(const std::vector<std::string>& lines) const
{
    // First pass: ASCII lines are estimated from the table of advances, others measured
    // exactly. Kerning and rounding move an ASCII line's true width by at most about a pixel
    // per character, so only lines whose estimate reaches the best lower bound within that
    // slack are measured exactly in the second pass.
    std::vector<int> estimate(lines.size(), -1); // -1 marks a line measured exactly already
    int lowerBound = 0;
    int best = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        int sum = 0;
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
            estimate[i] = sum;
            lowerBound = std::max(lowerBound, sum - slack(line));
        } else {
            const int exactWidth = width(line);
            best = std::max(best, exactWidth);
            lowerBound = std::max(lowerBound, exactWidth);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (estimate[i] < 0 || estimate[i] + slack(lines[i]) < lowerBound)
            continue;
        best = std::max(best, width(lines[i]));
    }
    return best;
}

int LineWidthMeter::slack(const std::string& line)
{
    return static_cast<int>(line.size()) + 2;
}

} // namespace vorpel
