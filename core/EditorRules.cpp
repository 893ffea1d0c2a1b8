/*
 * Holds the list editor's text rules as functions without shared state. saveDefaultExtension turns
 * a filter position into an extension and hands the two user masks to maskExtension. The other two
 * convert link file bytes to editor text and a picked path to a link line.
 */
#include "core/EditorRules.h"

#include "core/Cp932Text.h"

namespace vorpel {

std::string maskExtension(std::string_view mask)
{
    // Masks are code page 932: ";" and "." are looked for on character boundaries, so a
    // double-byte character whose trail byte looks like one is not cut.
    const std::size_t semicolon = cp932::find(mask, ";");
    // "*.nc;*.txt" is cut to "*.nc" here, and the last "." then gives "nc".
    if (semicolon != cp932::npos)
        mask = mask.substr(0, semicolon);
    const std::size_t dot = cp932::findLastOf(mask, ".");
    if (dot == cp932::npos)
        return {};
    const std::string_view extension = mask.substr(dot + 1);
    // "*.*" leaves "*" and is refused here; "*." leaves an empty text, which is returned as it is.
    if (cp932::contains(extension, "*") || cp932::contains(extension, "?"))
        return {};
    return std::string(extension);
}

std::optional<std::string> saveDefaultExtension(int maskNo, std::string_view user1Mask,
                                                std::string_view user2Mask)
{
    switch (maskNo) {
    case 1:
    case 5:
        return std::string("lst");
    case 2:
        return std::string("txt");
    case 3:
        return maskExtension(user1Mask);
    case 4:
        return maskExtension(user2Mask);
    case 6:
        return std::string();
    // Differs from the empty string of entry 6, which sets no extension rather than keeping the
    // last one.
    default:
        return std::nullopt;
    }
}

std::string editorTextFromFile(std::string_view fileBytes)
{
    std::string text;
    text.reserve(fileBytes.size());
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const char c = fileBytes[i];
        if (c != '\r') {
            text += c;
            continue;
        }
        text += '\n';
        // The CR has already given the line break, so the LF paired with it is skipped: "a\r\n\rb"
        // becomes "a\n\nb".
        if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
            ++i;
    }
    return text;
}

std::string clipboardEntry(std::string_view pickedPath)
{
    std::string entry = "FILE=";
    entry += pickedPath;
    return entry;
}

} // namespace vorpel
