#include "system/FileErrorText.h"

#include "system/Cp932Codec.h"

namespace vorpel {

std::string fileErrorMessage(const FileError& error)
{
    std::string text = error.messageTemplate();
    // Only the template's own "%s" is replaced: a path that itself holds "%s" stays as it is.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, cp932ToUtf8(error.path()).value_or(std::string()));
    return text;
}

} // namespace vorpel
