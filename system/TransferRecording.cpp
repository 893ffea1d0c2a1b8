/*
 * Builds the history's records of copies and joins from what a finished run reports.
 * transferOrigin gathers the facts of the link file, baseRecord sets them beside the command and
 * destination, and the copy and join functions add the files and the destination's identity. A
 * copied target takes its identity from the destination folder where it can, so the folder's
 * identity has to be set before the targets are gone through. Mounts and UUIDs are read once per
 * record, however many files it holds.
 */
#include "system/TransferRecording.h"

#include "core/FileError.h"
#include "system/CopyEngine.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"
#include "system/SystemCalls.h"
#include "system/VolumeIdentity.h"

#include <string_view>

namespace vorpel {
namespace {

std::int64_t nanoseconds(const timespec& time)
{
    // Widened before the multiplication, so the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Holds what copies and joins share. The files, the destination's identity and a join's output
// digest are left for the caller to add.
TransferRecord baseRecord(const TransferOrigin& origin, std::string command,
                          const std::string& destinationProgram, const std::string& destinationHost)
{
    TransferRecord record;
    record.command = std::move(command);
    record.invocation = origin.invocation;
    record.listProgram = origin.listProgram;
    record.listHost = origin.listHost;
    record.listSha256 = origin.listSha256;
    record.destinationProgram = destinationProgram;
    record.destinationHost = destinationHost;
    return record;
}

// The identity of the folder or file at hostPath; an empty one when it has none here.
PathIdentity identityOr(const VolumeMap& map, const std::string& hostPath)
{
    if (hostPath.empty())
        return {};
    // A path that does not resolve, or lies on no listed mount, gives an empty identity instead of
    // an error, so the transfer can still be recorded.
    return map.identityOf(hostPath).value_or(PathIdentity{});
}

std::string_view lastName(std::string_view hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    // "/a/b.txt" gives "b.txt". The result is a view into the argument, so it must not outlive
    // that string.
    return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

// What each target is. A target straight in the destination folder is the folder's identity
// and its name (the file just written is no link): one path resolved for the whole copy.
void recordTargetIdentities(TransferRecord& record, const VolumeMap& map)
{
    for (RecordedFile& file : record.files) {
        file.targetIdentity = targetIdentityIn(record, file.targetHost);
        // A target deeper down or outside the folder is resolved by itself, which works only while
        // it exists.
        if (file.targetIdentity.volume.empty())
            file.targetIdentity = identityOr(map, file.targetHost);
    }
}

} // namespace

PathIdentity targetIdentityIn(const TransferRecord& transfer, std::string_view targetHost)
{
    const std::string& folder = transfer.destinationHost;
    // With the folder "/d", "/d/a" passes. "/d/" is too short to hold a name, "/dx/a" has no slash
    // after the folder, and "/d/x/a" has a further slash. The length is tested first, which keeps
    // the index below it in range.
    const bool inFolder = !transfer.destinationIdentity.volume.empty() && !folder.empty()
        && targetHost.size() > folder.size() + 1 && targetHost.substr(0, folder.size()) == folder
        && targetHost[folder.size()] == '/'
        && targetHost.find('/', folder.size() + 1) == std::string_view::npos;
    return inFolder ? childIdentity(transfer.destinationIdentity, lastName(targetHost))
                    : PathIdentity{};
}

TransferOrigin transferOrigin(const FileNamespace& files, std::string invocation,
                              const std::string& listProgram,
                              const std::optional<std::string>& bytes)
{
    TransferOrigin origin;
    origin.invocation = std::move(invocation);
    origin.listProgram = listProgram;
    // A list path with no host path is recorded with an empty one.
    origin.listHost = files.resolve(listProgram).value_or(std::string());
    try {
        // Bytes handed in are hashed as they are, so the digest is of what the caller read even if
        // the file has changed since.
        origin.listSha256 = sha256Hex(bytes ? *bytes : readProgramFile(files, listProgram));
    } catch (const FileError&) {
        // A list removed or unreadable since it was loaded: the transfer is still recorded.
    }
    return origin;
}

TransferRecord copyTransferRecord(const TransferOrigin& origin,
                                  const std::string& destinationProgram,
                                  const std::string& destinationHost, const CopyReport& copied,
                                  const VolumeSource* volumes)
{
    TransferRecord record = baseRecord(origin, "copy", destinationProgram, destinationHost);
    for (const CopiedFile& file : copied.files)
        record.files.push_back(recordedCopy(file));
    const SystemVolumeSource system;
    PosixSystemCalls sys;
    // The map keeps a reference to sys, so sys is declared first and outlives it. The source is
    // read only while the map is built.
    const VolumeMap map(volumes ? *volumes : system, sys);
    // Has to come before the targets: targetIdentityIn gives nothing while this is empty, and each
    // target would then be resolved separately.
    record.destinationIdentity = identityOr(map, destinationHost);
    recordTargetIdentities(record, map);
    return record;
}

RecordedFile recordedCopy(const CopiedFile& file)
{
    // The path as listed is preferred, and the program path stands in when there is none. The
    // values are given by position, so their order must follow the fields of RecordedFile.
    return RecordedFile{file.listedPath.empty() ? file.programPath : file.listedPath,
                        file.sourceHost,
                        file.targetHost,
                        file.size,
                        nanoseconds(file.modified),
                        file.sha256};
}

TransferRecord joinTransferRecord(const TransferOrigin& origin, const std::string& outputProgram,
                                  const std::string& outputHost, const std::string& outputSha256,
                                  const std::vector<JoinedFile>& joined,
                                  const VolumeSource* volumes)
{
    TransferRecord record = baseRecord(origin, "join", outputProgram, outputHost);
    record.destinationSha256 = outputSha256;
    // The joined files share one output, so each has an empty target path, and the output's digest
    // is kept on the record itself.
    for (const JoinedFile& file : joined)
        record.files.push_back(
            RecordedFile{file.listedPath.empty() ? file.programPath : file.listedPath,
                         file.sourceHost,
                         {},
                         file.size,
                         file.modifiedNs,
                         file.sha256,
                         {}});
    const SystemVolumeSource system;
    PosixSystemCalls sys;
    // One path is looked up, so a temporary map is enough. This is the identity of the output
    // file, not of its folder, so the file has to exist by now.
    record.destinationIdentity =
        identityOr(VolumeMap(volumes ? *volumes : system, sys), outputHost);
    return record;
}

} // namespace vorpel
