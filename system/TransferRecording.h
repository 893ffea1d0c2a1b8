#pragma once
// What the window and vorpel-batch record of a copy or a join: written once here so that both
// faces put the same facts in the history.
#include "system/JoinFiles.h"
#include "system/TransferHistory.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class FileNamespace;
class VolumeSource;
struct CopyReport;
struct CopiedFile;

// The link file a transfer was made from, and how it was asked for.
struct TransferOrigin {
    std::string invocation; // "vorpel" for the window, the command line for vorpel-batch
    std::string listProgram;
    std::string listHost;
    std::string listSha256; // of the link file's bytes; empty when it could not be read
};

// The origin of a transfer from the link file listProgram: its host path and digest read now.
// bytes: the link file's bytes when the caller has just read them, so they are not read twice.
TransferOrigin transferOrigin(const FileNamespace& files, std::string invocation,
                              const std::string& listProgram,
                              const std::optional<std::string>& bytes = std::nullopt);

// Each record holds what its destination (and each copied target) is, read from volumes (the
// system's mount table and UUIDs when none is given), so that it is found again by any path
// that reaches it.
TransferRecord copyTransferRecord(const TransferOrigin& origin,
                                  const std::string& destinationProgram,
                                  const std::string& destinationHost, const CopyReport& copied,
                                  const VolumeSource* volumes = nullptr);

// What the history keeps of one copied file (its target's identity left to the recorder).
RecordedFile recordedCopy(const CopiedFile& file);

// What a target straight in transfer's destination folder is: the folder's identity and the
// target's name. Empty when the folder's identity is not known or the target lies elsewhere.
PathIdentity targetIdentityIn(const TransferRecord& transfer, std::string_view targetHost);

TransferRecord joinTransferRecord(const TransferOrigin& origin, const std::string& outputProgram,
                                  const std::string& outputHost, const std::string& outputSha256,
                                  const std::vector<JoinedFile>& joined,
                                  const VolumeSource* volumes = nullptr);

} // namespace vorpel
