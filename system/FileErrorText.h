#pragma once
// The text a failed file operation is reported with, the same in the error box and on
// vorpel-batch's terminal.
#include "core/FileError.h"

#include <string>

namespace vorpel {

// The error's message template (UTF-8) with its "%s" replaced by the path, decoded from code
// page 932 into UTF-8.
std::string fileErrorMessage(const FileError& error);

} // namespace vorpel
