/*
 * Works out which file system a host path lies on and where inside it. The mount table and udev's
 * UUID links are read when a VolumeMap is built, and each lookup is answered from that snapshot,
 * so a later mount is not seen. A lookup resolves the path, picks the mount that holds it, swaps
 * the mount point for the mounted folder, and names the volume by UUID or else by device number.
 * childIdentity extends a known folder's identity by a name without touching the disk.
 */
#include "system/VolumeIdentity.h"

#include "system/SystemCalls.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vorpel {
namespace {

// The kernel writes a blank, a tab, a line feed and a backslash in a path as \ and three octal
// digits.
std::string unescaped(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash; a shorter or non-octal sequence is copied
        // unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                // For \040 this is 0, 4 << 3 and 0 joined, which is 32, a blank.
                out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3)
                                         | (digits[2] - '0'));
                // With the loop's own step this passes all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Several blanks in a row give no empty field. The fields are views into line, so its text has to
// outlive them.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

// Whether mountPoint holds path: equal to it, or a folder above it.
bool holds(const std::string& mountPoint, const std::string& path)
{
    // "/" needs its own case: the test below would look for a slash at index 1, where "/home" has
    // an "h".
    if (mountPoint == "/")
        return !path.empty() && path.front() == '/';
    // "/mnt" holds "/mnt" and "/mnt/a" but not "/mnt2". A path shorter than the mount point
    // already fails the comparison, so the index stays in range.
    return path.compare(0, mountPoint.size(), mountPoint) == 0
        && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::vector<std::string_view> fields = fieldsOf(text.substr(0, end));
        // A last line without a line feed ends at the text's size, and one more would pass it,
        // hence the min.
        text.remove_prefix(std::min(end + 1, text.size()));
        // mount ID, parent ID, major:minor, root, mount point, ...
        if (fields.size() < 5)
            continue;
        MountEntry entry;
        const std::string device(fields[2]);
        char colon = 0;
        int used = 0;
        // %n is not counted in the result, so 3 means both numbers and the character between them
        // were read. used must reach the end: "8:1" gives 8 and 1, while "8:1x" is left out.
        if (std::sscanf(device.c_str(), "%u%c%u%n", &entry.major, &colon, &entry.minor, &used) != 3
            || colon != ':' || static_cast<std::size_t>(used) != device.size())
            continue;
        entry.root = unescaped(fields[3]);
        entry.mountPoint = unescaped(fields[4]);
        // Lookups compare mount points with absolute paths and put root in front of the rest, so
        // both must start with a slash.
        if (entry.root.empty() || entry.root.front() != '/' || entry.mountPoint.empty()
            || entry.mountPoint.front() != '/')
            continue;
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

std::string SystemVolumeSource::mountInfo() const
{
    // A file that cannot be opened yields an empty string, which parses to no mounts.
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<VolumeUuid> SystemVolumeSource::uuids() const
{
    // udev's links, one per file system with a UUID, to its device. Without udev (a container)
    // there are none, and file systems are known by their device numbers.
    static constexpr char kFolder[] = "/dev/disk/by-uuid";
    std::vector<VolumeUuid> found;
    DIR* folder = ::opendir(kFolder);
    if (!folder)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        // stat follows the link to the device node, so a dangling link or one to something else is
        // passed over.
        if (::stat((std::string(kFolder) + "/" + name).c_str(), &status) != 0
            || !S_ISBLK(status.st_mode))
            continue;
        // st_rdev is the number of the device the node stands for; st_dev would be that of the
        // file system holding the node.
        found.push_back(VolumeUuid{::major(status.st_rdev), ::minor(status.st_rdev), name});
    }
    ::closedir(folder);
    return found;
}

// The source is not kept, but sys is held by reference and must outlive the map.
VolumeMap::VolumeMap(const VolumeSource& source, SystemCalls& sys)
    : mounts_(parseMountInfo(source.mountInfo())), uuids_(source.uuids()), sys_(sys)
{}

std::optional<PathIdentity> VolumeMap::identityOf(const std::string& hostPath) const
{
    std::string real;
    if (sys_.realPath(hostPath, real) != 0)
        return std::nullopt;
    return identityOfRealPath(real);
}

std::optional<PathIdentity> VolumeMap::identityOfRealPath(const std::string& realPath) const
{
    // The deepest mount point above the path; of two at the same place, the later one, which
    // covers the earlier.
    const MountEntry* mount = nullptr;
    for (const MountEntry& entry : mounts_) {
        if (holds(entry.mountPoint, realPath)
            && (!mount || entry.mountPoint.size() >= mount->mountPoint.size()))
            mount = &entry;
    }
    if (!mount)
        return std::nullopt;
    // What is left of the path below the mount point: empty for the mount point itself, else
    // starting with a slash. Under "/" the whole path is kept, since cutting one character would
    // take its leading slash.
    const std::string rest = mount->mountPoint == "/" ? (realPath == "/" ? std::string() : realPath)
                                                      : realPath.substr(mount->mountPoint.size());
    PathIdentity identity;
    // For "/mnt/usb/a" on "/mnt/usb" the rest is "/a". A mounted root of "/" leaves it at "/a",
    // where joining the two would double the slash; a root of "/data" makes it "/data/a".
    if (mount->root == "/")
        identity.inside = rest.empty() ? std::string("/") : rest;
    else
        identity.inside = mount->root + rest;
    // Matched by device number, so two mounts of one device get the same volume name.
    for (const VolumeUuid& uuid : uuids_) {
        if (uuid.major == mount->major && uuid.minor == mount->minor) {
            identity.volume = "uuid:" + uuid.uuid;
            return identity;
        }
    }
    identity.volume = "dev:" + std::to_string(mount->major) + ":" + std::to_string(mount->minor);
    return identity;
}

PathIdentity childIdentity(const PathIdentity& folder, std::string_view name)
{
    PathIdentity child = folder;
    // The top folder's "/" already ends in a slash: "/" and "a" give "/a", while "/d" and "a" give
    // "/d/a".
    if (child.inside.empty() || child.inside.back() != '/')
        child.inside += '/';
    child.inside += name;
    return child;
}

} // namespace vorpel
