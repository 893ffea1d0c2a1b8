#pragma once
// Whole-file reads through the SystemCalls seam. Writes live in FileWriter.h, included here for
// the callers that read a file and write it back.
#include "core/IniDocument.h"
#include "platform/FileNamespace.h"
#include "platform/FileWriter.h"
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

// The settings file, read once at start: the drive map and the main window's settings both come
// from this one read. A missing or unreadable file is an empty document (every setting at its
// default), without a message.
IniDocument readSettingsFile(SystemCalls& sys, const std::string& hostPath);

} // namespace vorpel
