#include "system/FileNamespace.h"

#include "core/Cp932Text.h"
#include "core/PathText.h"
#include "system/Cp932Codec.h"
#include "system/DirectoryCache.h"
#include "system/UnusablePathError.h"

#include <algorithm>
#include <vector>

namespace vorpel {
namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string joinHost(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace

struct ParsedPath {
    // One step of a path after folding: either a host name taken over as it is (the parts of
    // the current folder) or a program name (code page 932) still to be looked up.
    struct Step {
        std::string name;
        bool isHostName = false;
    };
    std::string base; // host folder the path starts from; ".." never climbs above it
    std::vector<Step> steps;
    bool mustBeFolder = false; // written with a separator at the end ("C:\NC\")
};

namespace {

using Step = ParsedPath::Step;

// Splits a program path at "\" and "/", walking characters so that the trail byte of a
// double-byte character (0x5C in "表") is never taken for a separator. Empty names (runs of
// separators) are dropped.
std::vector<std::string> splitProgramNames(std::string_view path)
{
    std::vector<std::string> names;
    std::string current;
    for (std::size_t pos = 0; pos < path.size();) {
        const std::size_t length = cp932::charLength(path, pos);
        if (length == 1 && isSeparator(path[pos])) {
            if (!current.empty())
                names.push_back(std::move(current));
            current.clear();
        } else {
            current.append(path.substr(pos, length));
        }
        pos += length;
    }
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

std::vector<std::string> splitHostNames(std::string_view path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// What Windows does to a name before it looks at the disk: the last name loses every
// trailing blank and dot ("A.NC " and "O9500." name "A.NC" and "O9500"), any other name one
// final dot. Neither byte can be a trail byte, so trimming bytes is safe.
std::string trimName(std::string name, bool isLast)
{
    if (isLast) {
        while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
            name.pop_back();
    } else if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return name;
}

std::optional<ParsedPath> parseProgramPath(std::string_view path, const DriveMap& drives,
                                           SystemCalls& system)
{
    // A NUL would cut the host path short and name some other file.
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return std::nullopt;

    ParsedPath parsed;
    std::string_view rest = path;
    if (startsWithDrive(path)) {
        std::optional<std::string> folder = drives.folder(path[0]);
        if (!folder)
            return std::nullopt;
        parsed.base = std::move(*folder);
        rest = path.substr(2);
    } else if (isSeparator(path[0])) {
        if (path.size() >= 2 && isSeparator(path[1]))
            return std::nullopt; // "\\server\share": no network names are mapped
        parsed.base = "/";
    } else {
        std::string current;
        if (system.currentFolder(current) != 0)
            return std::nullopt;
        parsed.base = "/";
        for (std::string& name : splitHostNames(current))
            parsed.steps.push_back({std::move(name), true});
    }

    const std::vector<std::string> names = splitProgramNames(rest);
    // The path's last character is a whole character here, so a trail byte 0x5C cannot end it.
    const std::size_t lastChar = cp932::findLastOf(rest, "\\/");
    parsed.mustBeFolder = !names.empty() && lastChar != cp932::npos && lastChar + 1 == rest.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name == ".")
            continue;
        if (name == "..") {
            if (!parsed.steps.empty())
                parsed.steps.pop_back();
            continue;
        }
        std::string trimmed = trimName(name, i + 1 == names.size());
        if (!trimmed.empty())
            parsed.steps.push_back({std::move(trimmed), false});
    }
    return parsed;
}

} // namespace

FileNamespace::FileNamespace(DriveMap drives, SystemCalls& system)
    : drives_(std::move(drives)), system_(system)
{}

FileNamespace::~FileNamespace() = default;

FileNamespace::CacheScope::CacheScope(const FileNamespace& owner) : owner_(owner)
{
    if (owner_.cacheDepth_++ == 0)
        owner_.cache_ = std::make_unique<DirectoryCache>(owner_.system_);
}

FileNamespace::CacheScope::~CacheScope()
{
    if (--owner_.cacheDepth_ == 0)
        owner_.cache_.reset();
}

namespace {

// The host name in folder that the program name stands for: the name spelled exactly (as
// converted to UTF-8, or as the very bytes written) wins; otherwise the first host name in
// byte order whose upper-cased code page 932 form equals the upper-cased program name.
std::optional<FileNamespace::FoundName> findInListing(const DirectoryCache::Listing& listing,
                                                      const std::string& programName,
                                                      const std::optional<std::string>& utf8Name)
{
    if (listing.error != 0)
        return std::nullopt;
    if (utf8Name) {
        if (const auto exact = listing.names.find(*utf8Name); exact != listing.names.end())
            return FileNamespace::FoundName{exact->first, exact->second};
    }
    if (const auto exact = listing.names.find(programName); exact != listing.names.end())
        return FileNamespace::FoundName{exact->first, exact->second};
    const DirectoryCache::UpperNames& upper = listing.byUpperName();
    const auto found = upper.find(cp932::upperCase(programName));
    if (found == upper.end() || found->second.empty())
        return std::nullopt;
    const std::string& hostName = found->second.front();
    const auto listed = listing.names.find(hostName);
    return FileNamespace::FoundName{hostName,
                                    listed != listing.names.end() ? listed->second : std::nullopt};
}

} // namespace

std::optional<FileNamespace::FoundName> FileNamespace::findName(
    const std::string& hostFolder, const std::string& programName) const
{
    const std::optional<std::string> utf8Name = cp932ToUtf8(programName);
    if (cache_)
        return findInListing(cache_->listing(hostFolder), programName, utf8Name);

    // Without a cache an exact name costs one lstat; only a miss reads the folder.
    EntryStatus status;
    if (utf8Name && system_.lstatPath(joinHost(hostFolder, *utf8Name), status) == 0)
        return FoundName{*utf8Name, std::nullopt};
    if (programName != utf8Name
        && system_.lstatPath(joinHost(hostFolder, programName), status) == 0)
        return FoundName{programName, std::nullopt};
    return findInListing(DirectoryCache::read(system_, hostFolder), programName, utf8Name);
}

namespace {

// The host path that spells every program name exactly (converted to UTF-8), or none when a
// name does not convert.
std::optional<std::string> exactSpelling(const ParsedPath& parsed)
{
    std::string path = parsed.base;
    for (const Step& step : parsed.steps) {
        if (step.isHostName) {
            path = joinHost(path, step.name);
            continue;
        }
        const std::optional<std::string> utf8Name = cp932ToUtf8(step.name);
        if (!utf8Name)
            return std::nullopt;
        path = joinHost(path, *utf8Name);
    }
    return path;
}

} // namespace

std::optional<std::string> FileNamespace::exactMatch(const ParsedPath& parsed,
                                                     EntryStatus& status) const
{
    // Inside a cache scope the folder listings answer: they are read once for the command.
    if (cache_)
        return std::nullopt;
    // An exact name wins over every other spelling at each level, so when the path spelled
    // exactly exists, it is what the walk name by name would find: one stat instead of one
    // lookup per name. On a miss the walk runs and finds the names in another case.
    std::optional<std::string> path = exactSpelling(parsed);
    if (!path || system_.statPath(*path, status) != 0)
        return std::nullopt;
    return path;
}

std::optional<std::string> FileNamespace::resolve(std::string_view programPath) const
{
    const std::optional<ParsedPath> parsed = parseProgramPath(programPath, drives_, system_);
    if (!parsed)
        return std::nullopt;
    return resolveParsed(*parsed);
}

std::optional<std::string> FileNamespace::resolveParsed(const ParsedPath& parsedPath,
                                                        std::optional<EntryKind>* listedKind) const
{
    const ParsedPath* const parsed = &parsedPath;
    EntryStatus exactStatus;
    if (std::optional<std::string> exact = exactMatch(*parsed, exactStatus)) {
        if (parsed->mustBeFolder && exactStatus.kind != EntryKind::Folder)
            return std::nullopt;
        return exact;
    }
    std::string current = parsed->base;
    bool lastLookedUp = false;
    for (const Step& step : parsed->steps) {
        if (step.isHostName) {
            current = joinHost(current, step.name);
            lastLookedUp = false;
            continue;
        }
        const std::optional<FoundName> found = findName(current, step.name);
        if (!found)
            return std::nullopt;
        current = joinHost(current, found->hostName);
        lastLookedUp = true;
        if (listedKind)
            *listedKind = found->listedKind;
    }
    if (listedKind && !lastLookedUp)
        listedKind->reset();
    if (!lastLookedUp) {
        // A drive root or the current folder itself: it has to be there.
        EntryStatus status;
        if (system_.lstatPath(current, status) != 0)
            return std::nullopt;
    }
    if (parsed->mustBeFolder) {
        // As on Windows, "C:\NC\A.NC\" does not name the file A.NC.
        EntryStatus status;
        if (system_.statPath(current, status) != 0 || status.kind != EntryKind::Folder)
            return std::nullopt;
    }
    return current;
}

std::optional<EntryKind> FileNamespace::kindOf(std::string_view programPath) const
{
    const std::optional<Entry> entry = entryOf(programPath);
    if (!entry)
        return std::nullopt;
    return entry->kind;
}

std::optional<FileNamespace::Entry> FileNamespace::entryOf(std::string_view programPath) const
{
    const std::optional<ParsedPath> parsed = parseProgramPath(programPath, drives_, system_);
    if (!parsed)
        return std::nullopt;
    EntryStatus status;
    if (std::optional<std::string> exact = exactMatch(*parsed, status)) {
        if (parsed->mustBeFolder && status.kind != EntryKind::Folder)
            return std::nullopt;
        return Entry{std::move(*exact), status.kind};
    }
    std::optional<EntryKind> listed;
    std::optional<std::string> hostPath = resolveParsed(*parsed, &listed);
    if (!hostPath)
        return std::nullopt;
    // A folder listing that told a regular file or a folder has answered: only a symbolic link
    // (followed by the stat) or a kind the file system did not tell needs asking. A scan of a
    // hundred thousand lines makes a hundred listings and no stat.
    if (listed == EntryKind::File || listed == EntryKind::Folder)
        return Entry{std::move(*hostPath), *listed};
    if (system_.statPath(*hostPath, status) != 0)
        return std::nullopt;
    return Entry{std::move(*hostPath), status.kind};
}

std::optional<std::string> FileNamespace::resolveFile(std::string_view programPath) const
{
    std::optional<Entry> entry = entryOf(programPath);
    if (!entry || entry->kind != EntryKind::File)
        return std::nullopt;
    return std::move(entry->hostPath);
}

bool FileNamespace::isFile(std::string_view programPath) const
{
    return kindOf(programPath) == EntryKind::File;
}

bool FileNamespace::isFolder(std::string_view programPath) const
{
    return kindOf(programPath) == EntryKind::Folder;
}

std::optional<std::string> FileNamespace::hostPathForCreate(std::string_view programPath) const
{
    const std::optional<ParsedPath> parsed = parseProgramPath(programPath, drives_, system_);
    if (!parsed)
        return std::nullopt;
    std::string current = parsed->base;
    bool missing = false;
    for (const Step& step : parsed->steps) {
        if (step.isHostName) {
            current = joinHost(current, step.name);
            continue;
        }
        if (!missing) {
            if (const std::optional<FoundName> found = findName(current, step.name)) {
                current = joinHost(current, found->hostName);
                continue;
            }
            missing = true;
        }
        // From the first missing name on, names are created as written.
        const std::optional<std::string> utf8Name = cp932ToUtf8(step.name);
        if (!utf8Name)
            return std::nullopt;
        current = joinHost(current, *utf8Name);
    }
    return current;
}

namespace {

// "." and ".." folded, empty names dropped; a relative host path is taken from currentFolder.
std::vector<std::string> normalHostNames(std::string_view hostPath,
                                         const std::string& currentFolder)
{
    std::vector<std::string> names;
    std::vector<std::string> parts;
    if (hostPath.empty() || hostPath.front() != '/')
        parts = splitHostNames(currentFolder);
    for (std::string& part : splitHostNames(hostPath))
        parts.push_back(std::move(part));
    for (std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!names.empty())
                names.pop_back();
            continue;
        }
        names.push_back(std::move(part));
    }
    return names;
}

bool startsWith(const std::vector<std::string>& names, const std::vector<std::string>& prefix)
{
    if (prefix.size() > names.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (names[i] != prefix[i])
            return false;
    }
    return true;
}

} // namespace

namespace {

// Length of the UTF-8 sequence that starts with lead, 1 for a byte that starts none.
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// The host name (UTF-8) as a program name. Host names are converted strictly, whatever the codec
// does for data texts: a name that does not come back to the same bytes would let the program
// name another file ("¥" becomes "\", a separator) or a byte of a name it cannot hold would join
// the next "\" into one character. Such a name fills in refusal and gives none.
// The code points the data-text codec keeps for raw bytes (kRawByteBase + byte), in UTF-8:
// EF 9C 80 to EF 9F BF. A host name holding one would become a lone byte in a link file, which
// means another character, or none, on the shop's machines.
bool isRawByteCodePoint(std::string_view character)
{
    static_assert(kRawByteBase == 0xF700);
    return character.size() == 3 && static_cast<unsigned char>(character[0]) == 0xEF
        && static_cast<unsigned char>(character[1]) >= 0x9C
        && static_cast<unsigned char>(character[1]) <= 0x9F;
}

std::optional<std::string> strictProgramName(const std::string& hostName, HostPathRefusal& refusal)
{
    const std::optional<std::string> converted = utf8ToCp932(hostName);
    bool rawByte = false;
    for (std::size_t pos = 0; pos + 3 <= hostName.size(); ++pos)
        rawByte = rawByte || isRawByteCodePoint(std::string_view(hostName).substr(pos, 3));
    if (converted && !rawByte && cp932ToUtf8(*converted) == hostName)
        return converted;
    refusal.hostName = hostName;
    // Name the first character to blame, as the user sees it.
    for (std::size_t pos = 0; pos < hostName.size();) {
        const std::size_t length =
            std::min(utf8Length(static_cast<unsigned char>(hostName[pos])), hostName.size() - pos);
        const std::string character = hostName.substr(pos, length);
        const std::optional<std::string> one =
            isRawByteCodePoint(character) ? std::nullopt : utf8ToCp932(character);
        const std::optional<std::string> back = one ? cp932ToUtf8(*one) : std::nullopt;
        if (!back || *back != character) {
            refusal.character = character;
            refusal.becomes = back.value_or(std::string());
            // libc's code page 932 writes these two as the path's own "\" and "~".
            if (character == "¥")
                refusal.becomes = "\\";
            else if (character == "‾")
                refusal.becomes = "~";
            break;
        }
        pos += length;
    }
    return std::nullopt;
}

} // namespace

IncomingPath FileNamespace::checkIncoming(std::string_view hostPath) const
{
    IncomingPath result;
    if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) {
        result.refusal = HostPathRefusal{};
        return result;
    }
    std::string currentFolder;
    if (hostPath.front() != '/')
        system_.currentFolder(currentFolder);
    const std::vector<std::string> names = normalHostNames(hostPath, currentFolder);

    char bestDrive = 0;
    std::size_t bestLength = 0;
    for (const auto& [letter, folder] : drives_.mapped()) {
        const std::vector<std::string> prefix = normalHostNames(folder, currentFolder);
        // Strictly longer only: of two drives on the same folder the first letter wins.
        if (startsWith(names, prefix) && (bestDrive == 0 || prefix.size() > bestLength)) {
            bestDrive = letter;
            bestLength = prefix.size();
        }
    }

    // Without a drive over the path it stays a host-absolute path ("\srv\nc\a.lst"), which the
    // namespace resolves as such.
    std::string programPath;
    std::size_t first = 0;
    if (bestDrive != 0) {
        programPath += bestDrive;
        programPath += ':';
        first = bestLength;
    }
    programPath += '\\';
    for (std::size_t i = first; i < names.size(); ++i) {
        if (i > first)
            programPath += '\\';
        HostPathRefusal refusal;
        const std::optional<std::string> name = strictProgramName(names[i], refusal);
        if (!name) {
            result.refusal = std::move(refusal);
            return result;
        }
        programPath += *name;
    }

    // Converting back: the program path has to name this very host path. Windows' rules (the
    // last name's trailing dots and blanks dropped, letter case ignored) could otherwise lead it
    // to another file, or a new file to be created under another name.
    const std::optional<std::string> back = hostPathForCreate(programPath);
    const std::vector<std::string> backNames =
        back ? normalHostNames(*back, currentFolder) : std::vector<std::string>{};
    if (!back || backNames != names) {
        HostPathRefusal refusal;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i >= backNames.size() || backNames[i] != names[i]) {
                refusal.hostName = names[i];
                if (i < backNames.size())
                    refusal.otherName = backNames[i];
                break;
            }
        }
        result.refusal = std::move(refusal);
        return result;
    }
    result.programPath = std::move(programPath);
    return result;
}

std::optional<std::string> FileNamespace::toProgramPath(std::string_view hostPath) const
{
    IncomingPath incoming = checkIncoming(hostPath);
    if (!incoming.accepted())
        return std::nullopt;
    return std::move(incoming.programPath);
}

std::string FileNamespace::incomingProgramPath(std::string_view hostPath) const
{
    IncomingPath incoming = checkIncoming(hostPath);
    if (!incoming.accepted())
        throw UnusablePathError(std::string(hostPath), *incoming.refusal);
    return std::move(incoming.programPath);
}

} // namespace vorpel
