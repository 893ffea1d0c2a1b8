#include "core/PathText.h"

#include "core/Cp932Text.h"

namespace vorpel {

namespace {

constexpr std::string_view kSeparators = "\\:";

// Position of the last separator and of the character just before it (npos when there is none),
// found in one walk so that a double-byte character ending in 0x5C is never taken for a "\".
struct LastSeparator {
    std::size_t position = cp932::npos;
    std::size_t previousCharacter = cp932::npos;
};

LastSeparator findLastSeparator(std::string_view path)
{
    LastSeparator found;
    std::size_t previous = cp932::npos;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t length = cp932::charLength(path, i);
        if (length == 1 && kSeparators.find(path[i]) != std::string_view::npos)
            found = {i, previous};
        previous = i;
        i += length;
    }
    return found;
}

} // namespace

std::string folderOfPath(std::string_view path)
{
    const LastSeparator last = findLastSeparator(path);
    if (last.position == cp932::npos)
        return {};
    std::size_t end = last.position + 1;
    if (path[last.position] == '\\' && last.previousCharacter != cp932::npos) {
        // The character before may be double-byte: only a single "\" or ":" protects the root.
        const bool afterSeparator = cp932::charLength(path, last.previousCharacter) == 1
            && kSeparators.find(path[last.previousCharacter]) != std::string_view::npos;
        if (!afterSeparator)
            end = last.position;
    }
    return std::string(path.substr(0, end));
}

bool hasExtension(std::string_view path)
{
    const std::size_t last = cp932::findLastOf(path, ".\\:");
    return last != cp932::npos && path[last] == '.';
}

std::string ruleFileName(std::string_view path)
{
    const std::size_t last = cp932::findLastOf(path, kSeparators);
    if (last == cp932::npos)
        return std::string(path);
    return std::string(path.substr(last + 1));
}

bool startsWithDrive(std::string_view path)
{
    // A lead byte is never a letter, and ":" is never a trail byte: the test needs no walk.
    return path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string_view fileNameOfProgramPath(std::string_view path)
{
    const std::size_t start = startsWithDrive(path) ? 2 : 0;
    const std::string_view rest = path.substr(start);
    const std::size_t last = cp932::findLastOf(rest, "\\/");
    return last == cp932::npos ? rest : rest.substr(last + 1);
}

} // namespace vorpel
