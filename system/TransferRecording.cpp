#include "system/TransferRecording.h"

#include "core/FileError.h"
#include "system/CopyEngine.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"

namespace vorpel {
namespace {

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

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

} // namespace

TransferOrigin transferOrigin(const FileNamespace& files, std::string invocation,
                              const std::string& listProgram,
                              const std::optional<std::string>& bytes)
{
    TransferOrigin origin;
    origin.invocation = std::move(invocation);
    origin.listProgram = listProgram;
    origin.listHost = files.resolve(listProgram).value_or(std::string());
    try {
        origin.listSha256 = sha256Hex(bytes ? *bytes : readProgramFile(files, listProgram));
    } catch (const FileError&) {
        // A list removed or unreadable since it was loaded: the transfer is still recorded.
    }
    return origin;
}

TransferRecord copyTransferRecord(const TransferOrigin& origin,
                                  const std::string& destinationProgram,
                                  const std::string& destinationHost, const CopyReport& copied)
{
    TransferRecord record = baseRecord(origin, "copy", destinationProgram, destinationHost);
    for (const CopiedFile& file : copied.files)
        record.files.push_back(recordedCopy(file));
    return record;
}

RecordedFile recordedCopy(const CopiedFile& file)
{
    return RecordedFile{file.programPath,           file.sourceHost, file.targetHost, file.size,
                        nanoseconds(file.modified), file.sha256};
}

TransferRecord joinTransferRecord(const TransferOrigin& origin, const std::string& outputProgram,
                                  const std::string& outputHost, const std::string& outputSha256,
                                  const std::vector<JoinedFile>& joined)
{
    TransferRecord record = baseRecord(origin, "join", outputProgram, outputHost);
    record.destinationSha256 = outputSha256;
    for (const JoinedFile& file : joined)
        record.files.push_back(RecordedFile{
            file.programPath, file.sourceHost, {}, file.size, file.modifiedNs, file.sha256});
    return record;
}

} // namespace vorpel
