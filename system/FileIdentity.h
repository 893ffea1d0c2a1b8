#pragma once
// Whether two host paths name one file, so that neither the copy nor the join ever writes over
// a file it reads.
#include <string>
#include <vector>

namespace vorpel {

class FileNamespace;
class SystemCalls;

// True when both paths exist and name the same file (same device and inode, symbolic links
// followed). False when either is missing or cannot be examined.
bool sameFile(SystemCalls& sys, const std::string& hostA, const std::string& hostB);

// True when one of the program paths names the same file as hostPath (by any spelling,
// relative path or link). hostPath is examined once, whatever the number of paths; run it in a
// cache scope of the namespace, so that each folder of the paths is read once.
bool sameFileAsAny(const FileNamespace& files, const std::string& hostPath,
                   const std::vector<std::string>& programPaths);

} // namespace vorpel
