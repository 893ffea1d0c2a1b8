/*
 * Builds desktop entry text from plain field values. Names and paths pass through
 * escapeDesktopString on their way into a key's line. The executable path takes two layers, quoted
 * as an Exec argument first and escaped second, because a reader undoes them in the opposite
 * order.
 */
#include "core/DesktopEntry.h"

namespace vorpel {

std::string quoteExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        // A path /a$b leaves here as "/a\$b"; the string escaping then doubles the backslash, so
        // the Exec line holds "/a\\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string escapeDesktopString(std::string_view value)
{
    std::string escaped;
    escaped.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        switch (const char c = value[i]) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case ' ':
            // Blanks right after the "=" are ignored by readers, so only the first one needs the
            // escape.
            escaped += (i == 0) ? "\\s" : " ";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

std::string desktopEntryText(const DesktopEntryFields& f)
{
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + escapeDesktopString(f.name) + "\n";
    text += kDesktopEntryDescription;
    // " %f" is joined on after quoting, so its percent sign is not doubled and stays a field code.
    text += "Exec=" + escapeDesktopString(quoteExecArgument(f.executablePath)) + " %f\n";
    text += "Icon=" + escapeDesktopString(f.iconPath) + "\n";
    text += "Path=" + escapeDesktopString(f.workingFolder) + "\n";
    text += "Terminal=false\n";
    text += std::string("MimeType=") + kDesktopEntryMimeTypes + "\n";
    return text;
}

} // namespace vorpel
