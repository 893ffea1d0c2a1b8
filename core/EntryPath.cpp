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

std::string EntryPath(std::string_view shownLine, EntryVariant variant)
{
    const std::string upperLine = cp932::upperCase(shownLine);
    // Upper-casing keeps every byte length and every character boundary, so the comment starts
    // at the same position in the line as written and in the upper-cased line.
    const std::size_t entryLength = entryPartLength(upperLine);
    const std::string_view upperEntry = std::string_view(upperLine).substr(0, entryLength);

    const std::string_view specialTestedOn =
        variant == EntryVariant::Open ? upperEntry : shownLine.substr(0, entryLength);

    std::string path;
    if (isSpecialEntry(specialTestedOn))
        path = ResolveSpecialPath(upperEntry);
    else if (cp932::contains(upperEntry, kKeyword))
        path = cp932::replaceText(upperEntry, kKeyword, "");

    if (variant == EntryVariant::Open) {
        path = cp932::replaceText(path, "\t", "");
        path = cp932::replaceText(path, " ", "");
    }
    return path;
}

} // namespace vorpel
