#pragma once
// The text of a freedesktop desktop entry, which stands in for a shell link to the program:
// launching it runs the executable with the chosen file as its only argument.
#include <string>
#include <string_view>

namespace vorpel {

struct DesktopEntryFields {
    std::string name;           // shown by the desktop and in "Open With"
    std::string executablePath; // UTF-8 host path of the program
    std::string iconPath;       // UTF-8 host path of its icon, or the icon theme's name
    std::string workingFolder;  // UTF-8 host path the program starts in
};

// The desktop-file ID of the installed entry, which the "Open With" entry written for a user
// shares: the user's entry then takes the installed one's place instead of listing the program
// twice.
inline constexpr char kDesktopFileId[] = "vorpel.desktop";

// The file type of link files that the installed type database (vorpel-mime.xml) defines: a kind
// of plain text, told from a Windows shortcut of the same extension by its first bytes.
inline constexpr char kLinkListMimeType[] = "text/x-vorpel-link-list";

// The file types the entry declares: link files only. A broader type (plain text) would make the
// program the opener of every text file where the user chose none.
inline constexpr char kDesktopEntryMimeTypes[] = "text/x-vorpel-link-list;";

// What the desktop shows about the program besides its name, the same in the installed entry
// (resources/vorpel.desktop) and in those the program writes. Lines end with LF.
inline constexpr char kDesktopEntryDescription[] =
    "Name[ja]=Vorpel\n"
    "GenericName=NC Program Link Lists\n"
    "GenericName[ja]=NCプログラムのリンクリスト管理\n"
    "Comment=Link lists of NC programs: open, check, copy and join the listed files\n"
    "Comment[ja]=NC プログラムのリンクファイルを開き、ファイルの有無を調べ、コピー、結合します\n"
    "Keywords=NC;CNC;link;list;LST;LNK;machining;program;\n"
    "Keywords[ja]=リンク;NC;コピー;結合;転送;リンクファイル;加工;プログラム;\n"
    "Categories=Utility;Engineering;\n";

// The executable as one argument of an Exec key: in double quotes, with '"', '`', '$' and '\'
// escaped inside them and '%' doubled (field codes), so no character of the path is taken as
// shell syntax or a field code. Not yet escaped as a string value (see escapeDesktopString).
std::string quoteExecArgument(std::string_view argument);

// A value as the desktop-entry string type writes it: '\' doubled, line breaks and tabs as
// \n, \r and \t, and a leading blank as \s, so the reader gets the text back unchanged.
std::string escapeDesktopString(std::string_view value);

// "[Desktop Entry]" with Type=Application, Name, kDesktopEntryDescription, Exec=<quoted
// executable> %f, Icon, Path, Terminal=false, and the file types (kDesktopEntryMimeTypes) that
// make file managers offer it under "Open With". Lines end with LF.
std::string desktopEntryText(const DesktopEntryFields& f);

} // namespace vorpel
