/*
 * Joins a copy's counts into one line of text, which the failure message reuses below its own
 * sentence.
 */
#include "core/CopyCounts.h"

namespace vorpel {

namespace {

void add(std::string& text, const char* name, std::size_t count)
{
    // Empty text marks the first entry, which takes no separator.
    if (!text.empty())
        text += "、";
    text += name;
    text += ' ';
    text += std::to_string(count);
}

} // namespace

std::string copyCountsText(const CopyCounts& counts)
{
    // An optional count set to 0 is still listed; only an unset one is left out.
    std::string text;
    add(text, "コピーしたファイル", counts.copied);
    if (counts.missing)
        add(text, "無いファイル", *counts.missing);
    add(text, "コピー出来なかったファイル", counts.failed);
    if (counts.kept)
        add(text, "残したファイル", *counts.kept);
    return text;
}

std::string copyFailedText(std::size_t copied, std::size_t failed)
{
    return "コピー出来なかったファイルが有ります。\n"
        + copyCountsText({copied, std::nullopt, failed, std::nullopt});
}

} // namespace vorpel
