/*
 * Sorts an argument by its form: the namespace maps a host path, and other text must survive
 * conversion to code page 932 and back.
 */
#include "system/ArgumentPath.h"

#include "core/PathText.h"
#include "system/Cp932Codec.h"
#include "system/FileNamespace.h"
#include "system/UnusablePathError.h"

#include <optional>

namespace vorpel {

std::string argumentProgramPath(const FileNamespace& files, const std::string& argument)
{
    // "D:/JOB.LST" holds a slash too; the drive test keeps it out of this branch.
    if (!startsWithDrive(argument) && argument.find('/') != std::string::npos)
        return files.incomingProgramPath(argument);
    std::optional<std::string> programPath = utf8ToCp932(argument);
    // A conversion can succeed yet alter a character, which only decoding back reveals.
    if (!programPath || cp932ToUtf8(*programPath) != argument)
        throw UnusablePathError(argument);
    return std::move(*programPath);
}

} // namespace vorpel
