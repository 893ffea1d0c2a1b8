#pragma once
// Whether two host paths name one file, so that neither the copy nor the join ever writes over
// a file it reads.
#include <string>

namespace vorpel {

class SystemCalls;

// True when both paths exist and name the same file (same device and inode, symbolic links
// followed). False when either is missing or cannot be examined.
bool sameFile(SystemCalls& sys, const std::string& hostA, const std::string& hostB);

} // namespace vorpel
