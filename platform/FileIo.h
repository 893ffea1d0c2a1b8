#pragma once
// Whole-file reads and atomic replacement of files, through the SystemCalls seam.
#include "platform/FileNamespace.h"
#include "platform/SystemCalls.h"

#include <string>
#include <string_view>

namespace vorpel {

// Reads the whole file the program path names (through the namespace). Throws
// FileError::cannotOpen(programPath, errno) when it is missing or cannot be read (a folder, no
// permission).
std::string readProgramFile(const FileNamespace& files, std::string_view programPath);

// The same for a host path; the message names programPathForMessage.
std::string readHostFile(SystemCalls& sys, const std::string& hostPath,
                         std::string_view programPathForMessage);

// The same, into a string whose storage is reused: the join reads file after file of megabytes.
void readProgramFileInto(const FileNamespace& files, std::string_view programPath, std::string& bytes);
void readHostFileInto(SystemCalls& sys, const std::string& hostPath,
                      std::string_view programPathForMessage, std::string& bytes);

// Whether a replacement waits until it is stored on the disk. Either way the file is replaced in
// one step: readers see the old bytes or the new ones, never a part.
enum class Durability {
    OnDisk, // fsync before the rename and of the folder after it: survives a power cut
    Cached, // left to the system to store: no wait for other files' data queued before it
};

// Replaces hostPath by writing a temporary file beside it and renaming it over the old one
// (the mode of an existing file is kept, 0644 for a new one). On any failure the old file stays
// whole, the temporary is removed, and FileError::cannotWrite(pathForMessage, errno) is thrown.
void writeFileAtomically(SystemCalls& sys, const std::string& hostPath, std::string_view bytes,
                         std::string_view pathForMessage, Durability durability = Durability::OnDisk);

} // namespace vorpel
