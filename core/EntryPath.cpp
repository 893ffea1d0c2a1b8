#include "core/EntryPath.h"

#include "core/Cp932Text.h"
#include "core/PathText.h"
#include "core/SubprogramTable.h"

namespace vorpel {

namespace {

constexpr std::string_view kKeyword = "FILE=";

// Length of the part before the comment: the first "/*" wins over any ";", so a ";" that
// stands before a "/*" still belongs to the entry.
std::size_t entryPartLength(std::string_view line)
{
    if (const std::size_t slashStar = cp932::find(line, "/*"); slashStar != cp932::npos)
        return slashStar;
    if (const std::size_t semicolon = cp932::find(line, ";"); semicolon != cp932::npos)
        return semicolon;
    return line.size();
}

bool isSpecialEntry(std::string_view entryPart)
{
    return cp932::contains(entryPart, "\\REL\\") || cp932::contains(entryPart, "\\NEC_PC\\");
}

// The bytes of spelled with every occurrence of needle in searched removed, found as
// cp932::replaceText finds them. searched is spelled upper-cased: the same length and the same
// character boundaries, so each hit covers the same bytes in both.
std::string removeMatches(std::string_view searched, std::string_view spelled,
                          std::string_view needle)
{
    std::string result;
    result.reserve(spelled.size());
    std::size_t copyFrom = 0;
    for (std::size_t hit = cp932::findFromBoundary(searched, needle, 0); hit != cp932::npos;) {
        result.append(spelled.substr(copyFrom, hit - copyFrom));
        copyFrom = hit + needle.size();
        std::size_t next = hit;
        while (next < copyFrom)
            next += cp932::charLength(searched, next);
        hit = cp932::findFromBoundary(searched, needle, next);
    }
    result.append(spelled.substr(copyFrom));
    return result;
}

} // namespace

std::string ResolveSpecialPath(std::string_view upperEntryPart)
{
    std::string path = cp932::replaceText(upperEntryPart, kKeyword, "");
    // Program numbers are also written with E or N in place of the O of the file name.
    path = cp932::replaceText(path, "\\E9", "\\O9");
    path = cp932::replaceText(path, "\\N9", "\\O9");
    path = cp932::replaceText(path, " ", "");
    if (!hasExtension(path))
        path += ".NC0";
    const std::optional<std::string_view> folder = subprogramFolder(ruleFileName(path));
    if (!folder)
        return {};
    return cp932::replaceText(path, "REL", *folder);
}

EntryPaths EntryPathAsListed(std::string_view shownLine, EntryVariant variant)
{
    const std::string upperLine = cp932::upperCase(shownLine);
    // Upper-casing keeps every byte length and every character boundary, so the comment starts
    // at the same position in the line as written and in the upper-cased line.
    const std::size_t entryLength = entryPartLength(upperLine);
    const std::string_view upperEntry = std::string_view(upperLine).substr(0, entryLength);
    const std::string_view writtenEntry = shownLine.substr(0, entryLength);

    const std::string_view specialTestedOn =
        variant == EntryVariant::Open ? upperEntry : writtenEntry;

    EntryPaths paths;
    if (isSpecialEntry(specialTestedOn)) {
        paths.path = ResolveSpecialPath(upperEntry);
        paths.listed = paths.path;
    } else if (cp932::contains(upperEntry, kKeyword)) {
        paths.path = cp932::replaceText(upperEntry, kKeyword, "");
        paths.listed = removeMatches(upperEntry, writtenEntry, kKeyword);
    }

    if (variant == EntryVariant::Open) {
        // Blanks and TABs are the same in both spellings.
        for (std::string* path : {&paths.path, &paths.listed}) {
            *path = cp932::replaceText(*path, "\t", "");
            *path = cp932::replaceText(*path, " ", "");
        }
    }
    return paths;
}

std::string EntryPath(std::string_view shownLine, EntryVariant variant)
{
    return EntryPathAsListed(shownLine, variant).path;
}

} // namespace vorpel
