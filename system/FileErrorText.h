#pragma once
// The text a failed file operation is reported with, the same in the error box and on
// vorpel-batch's terminal.
#include "core/FileError.h"

#include <optional>
#include <string>

namespace vorpel {

// The error's message template (UTF-8) with its "%s" replaced by the path, decoded from code
// page 932 into UTF-8.
std::string fileErrorMessage(const FileError& error);

// Why the system refused (an errno value), in Japanese whatever the process's locale: every
// other word the user reads is Japanese, and the C locale or a machine without the Japanese
// locale would otherwise put an English sentence in the middle of it. The C library's own
// Japanese text where this machine has it, else the wording the shop's Windows machines use.
std::string systemReasonText(int cause);

// The C library's Japanese text for cause, when the Japanese locale is installed and its
// catalogue translates the cause; none otherwise.
std::optional<std::string> libcJapaneseReason(int cause);

// The reason as the shop's Windows machines word it, for every cause the program can meet;
// a numbered sentence for any other.
std::string windowsStyleReason(int cause);

} // namespace vorpel
