#pragma once
// What the window and vorpel-batch record of a copy or a join: written once here so that both
// faces put the same facts in the history.
#include "system/JoinFiles.h"
#include "system/TransferHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace vorpel {

class FileNamespace;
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

TransferRecord copyTransferRecord(const TransferOrigin& origin,
                                  const std::string& destinationProgram,
                                  const std::string& destinationHost, const CopyReport& copied);

// What the history keeps of one copied file.
RecordedFile recordedCopy(const CopiedFile& file);

TransferRecord joinTransferRecord(const TransferOrigin& origin, const std::string& outputProgram,
                                  const std::string& outputHost, const std::string& outputSha256,
                                  const std::vector<JoinedFile>& joined);

} // namespace vorpel
