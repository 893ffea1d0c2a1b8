#pragma once
// The text of a freedesktop desktop entry, which stands in for a shell link to the program:
// launching it runs the executable with the chosen file as its only argument.
#include <string>
#include <string_view>

namespace vorpel {

struct DesktopEntryFields {
    std::string name;             // shown by the desktop and in "Open With"
    std::string executablePath;   // UTF-8 host path of the program
    std::string iconPath;         // UTF-8 host path of its icon
    std::string workingFolder;    // UTF-8 host path the program starts in
    bool hiddenFromMenus = false; // NoDisplay: offered under "Open With" only, not in the menus
};

// The file types the entry declares: those that link files (".LST", ".LNK") and NC programs
// have on a Debian desktop. Link files and most NC programs are plain text; ".NC" is taken by its
// extension for NetCDF data; ".LNK" is a Windows shortcut to newer type databases. Nothing
// broader: a catch-all type would make the program the opener of every unknown file.
inline constexpr char kDesktopEntryMimeTypes[] =
    "text/plain;application/x-netcdf;application/x-ms-shortcut;";

// The executable as one argument of an Exec key: in double quotes, with '"', '`', '$' and '\'
// escaped inside them and '%' doubled (field codes), so no character of the path is taken as
// shell syntax or a field code. Not yet escaped as a string value (see escapeDesktopString).
std::string quoteExecArgument(std::string_view argument);

// A value as the desktop-entry string type writes it: '\' doubled, line breaks and tabs as
// \n, \r and \t, and a leading blank as \s, so the reader gets the text back unchanged.
std::string escapeDesktopString(std::string_view value);

// "[Desktop Entry]" with Type=Application, Name, Exec=<quoted executable> %f, Icon, Path,
// Terminal=false, NoDisplay=true when hidden from the menus, and the file types
// (kDesktopEntryMimeTypes) that make file managers offer it under "Open With".
// Lines end with LF.
std::string desktopEntryText(const DesktopEntryFields& f);

} // namespace vorpel
