/*
 * Checks names and places, then turns them into two forms of address: escaped URLs for libcurl and
 * a plain text for people. The URL builders check nothing themselves, so isFtpPlace and isFtpName
 * must have passed first. Both forms share the host bracketing and the trimming of outer slashes.
 */
#include "machine/FtpChannelUrl.h"

#include "machine/MachineProfile.h"

#include <curl/curl.h>
#include <memory>

namespace vorpel {

namespace {

constexpr int kDefaultFtpPort = 21;

bool holdsLineBreakOrNul(std::string_view text)
{
    // The length 3 is given because a view made from the bare literal would stop before the NUL
    // and never look for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string escaped(std::string_view text)
{
    // libcurl allocates the escaped text, so curl_free must release it. A length of 0 would make
    // libcurl measure the text with strlen, hence the callers' checks for empty parts.
    const std::unique_ptr<char, decltype(&curl_free)> escapedText(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    return escapedText ? std::string(escapedText.get()) : std::string();
}

// An IPv6 address stands in brackets in a URL.
std::string urlHost(const std::string& host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string_view trimmedFolder(std::string_view folder)
{
    while (!folder.empty() && folder.front() == '/')
        folder.remove_prefix(1);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return folder;
}

} // namespace

bool isFtpName(std::string_view name)
{
    return !name.empty() && !holdsLineBreakOrNul(name) && name.find('/') == std::string_view::npos;
}

bool isFtpPlace(const FtpSettings& settings)
{
    if (settings.host.empty() || settings.port < 1 || settings.port > 65535)
        return false;
    for (const char c : settings.host) {
        // Where char is signed, a UTF-8 byte such as 0xE3 would be negative and fall under the
        // 0x20 test.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || std::string_view("/\\?#@%[]").find(c) != std::string_view::npos)
            return false;
    }
    return !holdsLineBreakOrNul(settings.folder) && !holdsLineBreakOrNul(settings.user);
}

std::string ftpFolderUrl(const FtpSettings& settings, std::string_view user)
{
    std::string url = "ftp://";
    if (!user.empty())
        url += escaped(user) + "@";
    url += urlHost(settings.host) + ":" + std::to_string(settings.port) + "/";
    // "%2F" as the first segment makes libcurl change to "/" first: the folder is absolute.
    if (!settings.folder.empty() && settings.folder.front() == '/')
        url += "%2F/";
    // For "/NC//MILL/" the prefix is already written, "NC//MILL" remains, and the empty middle
    // segment is skipped, giving "%2F/NC/MILL/".
    std::string_view rest = trimmedFolder(settings.folder);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (!segment.empty())
            url += escaped(segment) + "/";
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return url;
}

std::string ftpFileUrl(const FtpSettings& settings, std::string_view user, std::string_view name)
{
    return ftpFolderUrl(settings, user) + escaped(name);
}

// For display only: "/NC" and "NC" read the same here, though their URLs differ.
std::string ftpDestination(const FtpSettings& settings)
{
    std::string text = "ftp://" + urlHost(settings.host);
    if (settings.port != kDefaultFtpPort)
        text += ":" + std::to_string(settings.port);
    const std::string_view folder = trimmedFolder(settings.folder);
    if (!folder.empty())
        text += "/" + std::string(folder);
    return text;
}

} // namespace vorpel
