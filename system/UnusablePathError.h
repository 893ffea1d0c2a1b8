#pragma once
// A host path coming in (command line, dialog, drop, folder browser) that the program cannot
// name: shown at the command's boundary like any other error, and nothing is loaded, created or
// written for it.
#include "system/FileNamespace.h"

#include <stdexcept>
#include <string>

namespace vorpel {

class UnusablePathError : public std::runtime_error {
public:
    // what() is the message for the user (UTF-8): the path, and which name and character in it
    // the program cannot use.
    UnusablePathError(const std::string& hostPath, const HostPathRefusal& refusal);
    // The same text for a path typed as a program path that code page 932 cannot hold as it is.
    explicit UnusablePathError(const std::string& typedPath);

    const std::string& hostPath() const { return hostPath_; }

private:
    std::string hostPath_;
};

} // namespace vorpel
