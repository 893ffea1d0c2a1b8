#pragma once
// The URLs an FTP channel hands libcurl, built from the profile's host, port and folder and a
// program's name. Every folder segment and every name goes in URL-escaped, as data: libcurl
// decodes it again into the argument of CWD, STOR or RETR, and nothing a name holds can become a
// command of its own. A name holding CR, LF or NUL is refused before it reaches libcurl at all.
#include <string>
#include <string_view>

namespace vorpel {

struct FtpSettings;

// A name may stand as one FTP argument: not empty, no CR, LF or NUL (which would end the
// command line and start another), no "/" (which would name a folder).
bool isFtpName(std::string_view name);
// The profile's host, port and folder can make a URL: a host without spaces, control bytes or
// the characters that end a URL's host part, a port in 1..65535, a folder without CR, LF, NUL.
bool isFtpPlace(const FtpSettings& settings);

// "ftp://USER@HOST:PORT/SEG/SEG/": the folder's URL, the user and every segment escaped; a
// folder written with a leading "/" starts at the server's root, otherwise at the login folder.
// The user stands in the URL (never a password) because that is where libcurl's netrc reader
// looks for the login to find the password of; empty: none, the netrc's or anonymous.
std::string ftpFolderUrl(const FtpSettings& settings, std::string_view user);
// The folder's URL and the escaped name.
std::string ftpFileUrl(const FtpSettings& settings, std::string_view user, std::string_view name);
// "ftp://HOST[:PORT][/FOLDER]" as people read it: not escaped, the port only when not 21, the
// folder without its outer "/".
std::string ftpDestination(const FtpSettings& settings);

} // namespace vorpel
