/*
 * Composes the dialogs' filter text from fixed pieces and the user's names and masks, and splits
 * such a text back into pairs of description and pattern. The order of the appends in
 * composeFilterText fixes each entry's position, and the numbers that saveDefaultExtension
 * switches on follow it, so the two must change together.
 */
#include "core/FilterText.h"

#include "core/Cp932Text.h"

namespace vorpel {

namespace {

// The fixed pieces, in code page 932 bytes; the comments give the text they spell.
constexpr std::string_view kLinkFilesEntry =
    "\xD8\xDD\xB8\xCC\xA7\xB2\xD9(*.LST;*.LNK)|*.LST;*.LNK|"; // "ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|"
constexpr std::string_view kTextEntry =
    "\x83\x65\x83\x4C\x83\x58\x83\x67(*.txt)|*.TXT|"; // "テキスト(*.txt)|*.TXT|"
constexpr std::string_view kAllFilesEntry =
    "\x82\xB7\x82\xD7\x82\xC4\x95\x5C\x8E\xA6(*.*)|*.*|"; // "すべて表示(*.*)|*.*|"
constexpr std::string_view kNoExtensionEntry =
    "\x8A\x67\x92\xA3\x8E\x71\x96\xB3\x82\xB5    |"; // "拡張子無し    |"

// The mask goes in twice, once to be shown and once as the pattern: "NC" and "*.nc" give
// "NC(*.nc)|*.nc|".
void appendUserEntry(std::string& filter, std::string_view name, std::string_view mask)
{
    filter.append(name).append("(").append(mask).append(")|").append(mask).append("|");
}

} // namespace

std::string composeFilterText(std::string_view user1Name, std::string_view user1Mask,
                              std::string_view user2Name, std::string_view user2Mask)
{
    std::string filter;
    filter.append(kLinkFilesEntry).append(kTextEntry);
    appendUserEntry(filter, user1Name, user1Mask);
    appendUserEntry(filter, user2Name, user2Mask);
    filter.append(kAllFilesEntry).append(kNoExtensionEntry);
    return filter;
}

std::vector<FilterEntry> parseFilterText(std::string_view filterText)
{
    const std::vector<std::string> pieces = cp932::split(filterText, "|");
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i < pieces.size(); i += 2)
        entries.push_back({pieces[i], i + 1 < pieces.size() ? pieces[i + 1] : std::string()});
    return entries;
}

} // namespace vorpel
