#pragma once
// What a folder or a file is, whatever path reached it: the file system it lies on and its path
// inside that file system. A symbolic link, a relative path and a bind mount all lead to the
// same identity; a stick mounted at another mount point the next day keeps its identity, since a
// file system with a UUID is known by it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class SystemCalls;

// One line of /proc/self/mountinfo: a file system's device, the folder of it that is mounted
// and where.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // the mounted folder, as a path inside the file system
    std::string mountPoint; // where it is mounted, a host path
};

// The lines of mountinfo text, in order, with their octal escapes (\040 for a blank) undone.
// A line that cannot be read is left out.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// A file system's UUID and the device that holds it.
struct VolumeUuid {
    unsigned major = 0;
    unsigned minor = 0;
    std::string uuid;
};

// Where the mount table and the UUIDs are read from: the system's own, or a test's.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // The text of /proc/self/mountinfo; empty when it cannot be read.
    virtual std::string mountInfo() const = 0;
    // Every UUID the system names a block device by (/dev/disk/by-uuid).
    virtual std::vector<VolumeUuid> uuids() const = 0;
};

class SystemVolumeSource : public VolumeSource {
public:
    std::string mountInfo() const override;
    std::vector<VolumeUuid> uuids() const override;
};

// A folder's or a file's identity. volume: "uuid:" and the file system's UUID, or "dev:" and
// its major:minor device numbers when it has none (a tmpfs, say: those hold for this boot
// only). inside: the path within that file system, starting with "/".
struct PathIdentity {
    std::string volume;
    std::string inside;
    bool operator==(const PathIdentity&) const = default;
};

// The mount table and the UUIDs read once, for the identities of many paths.
class VolumeMap {
public:
    VolumeMap(const VolumeSource& source, SystemCalls& sys);
    // The identity of the host path (symbolic links resolved: it must exist); none when it
    // does not exist or lies on no mount the table names.
    std::optional<PathIdentity> identityOf(const std::string& hostPath) const;
    // The same for a path already free of links, ".", ".." and doubled slashes.
    std::optional<PathIdentity> identityOfRealPath(const std::string& realPath) const;

private:
    std::vector<MountEntry> mounts_;
    std::vector<VolumeUuid> uuids_;
    SystemCalls& sys_;
};

// The identity of a file in a folder whose identity is known, by its name.
PathIdentity childIdentity(const PathIdentity& folder, std::string_view name);

} // namespace vorpel
