#pragma once
// The filter of the open and save dialogs in "description|pattern|" notation, code page 932:
// six entries whose 1-based positions are the values of Mask_No.
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// Link files, text, the two user types, everything, and files without an extension (whose
// pattern is empty, so the text ends with the sixth description and "|"). The user texts are
// inserted as they stand.
std::string composeFilterText(std::string_view user1Name, std::string_view user1Mask,
                              std::string_view user2Name, std::string_view user2Mask);

struct FilterEntry {
    std::string description;
    std::string pattern; // masks separated by ";"; empty for files without an extension

    bool operator==(const FilterEntry&) const = default;
};

// The entries of a filter text, split at each "|" that is a character of its own (never the
// trail byte of a double-byte character). A description without a pattern after it gets an
// empty pattern; nothing after the last "|" makes no entry.
std::vector<FilterEntry> parseFilterText(std::string_view filterText);

} // namespace vorpel
