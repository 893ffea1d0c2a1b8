#pragma once
// A path given on a command line, as the program's path: the one rule the main window (its
// first argument with a backslash) and vorpel-batch (LIST, DEST, OUT) both follow.
#include <string>

namespace vorpel {

class FileNamespace;

// A host path (it holds a "/" and starts with no drive letter) becomes the path on the drive that
// holds it ("/tmp/job.lst" → "Z:\tmp\job.lst"); any other text is taken as written in the list's
// own terms ("D:\NC\JOB.LST", or a name in the current folder). argument is UTF-8. Throws
// UnusablePathError for a path the program cannot use as it is: a host path the namespace
// refuses, or text code page 932 cannot hold unchanged ("¥" would become "\" and name another
// file).
std::string argumentProgramPath(const FileNamespace& files, const std::string& argument);

} // namespace vorpel
