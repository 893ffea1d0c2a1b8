#pragma once
// Whether a file being read changed meanwhile: its size, modification time, status change time
// or identity differ from when it was opened, through the open file (a write into it) or
// through its name (a save that renames a new file over it). The copy and the join record the
// digest of what they read; a file that changed under them was read half old, half new.
#include "system/SystemCalls.h"

#include <string>

namespace vorpel {

class File;

// The same size, times and identity.
bool sameFileState(const EntryStatus& a, const EntryStatus& b);

// The open file and the file its host path names now are both still as opened (before: the
// open file's status taken right after it was opened).
bool unchangedSinceOpened(SystemCalls& sys, File& opened, const std::string& hostPath,
                          const EntryStatus& before);

} // namespace vorpel
