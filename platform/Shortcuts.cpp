#include "platform/Shortcuts.h"

#include "core/DesktopEntry.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace vorpel {

namespace {

constexpr unsigned desktopFolderEntryMode = 0755; // launchers refuse to start untrusted entries
constexpr unsigned applicationsEntryMode = 0644;
constexpr unsigned newFolderMode = 0700;          // what the base-directory rules ask for

std::string hostPathOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
        if (lower(tail[i]) != lower(suffix[i]))
            return false;
    }
    return true;
}

std::string withoutLinkExtension(const std::string& linkName)
{
    constexpr std::string_view linkExtension = ".lnk";
    if (endsWithIgnoringAsciiCase(linkName, linkExtension))
        return linkName.substr(0, linkName.size() - linkExtension.size());
    return linkName;
}

// The folder and every missing folder above it; true when it exists as a folder afterwards.
bool ensureFolder(SystemCalls& system, const std::string& path)
{
    EntryStatus status;
    if (system.statPath(path, status) == 0)
        return status.kind == EntryKind::Folder;
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !ensureFolder(system, path.substr(0, slash)))
        return false;
    const int error = system.makeFolder(path, newFolderMode);
    return error == 0 || (error == EEXIST && system.statPath(path, status) == 0 && status.kind == EntryKind::Folder);
}

bool writeAll(SystemCalls& system, int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        std::size_t written = 0;
        if (system.writeFile(fd, bytes.data(), bytes.size(), written) != 0 || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A new temporary file beside target, its name hidden so the desktop does not show it while it
// is written. The process id keeps two programs writing the same shortcut apart.
bool createTemporary(SystemCalls& system, const std::string& folder, const std::string& fileName,
                     std::string& temporaryPath, int& fd)
{
    const std::string stem = folder + "/." + fileName + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = stem + std::to_string(attempt) + ".tmp";
        const int error = system.openFile(temporaryPath, OpenWrite | OpenCreate | OpenExclusive, 0600, fd);
        if (error == 0)
            return true;
        if (error != EEXIST)
            return false;
    }
    return false;
}

bool replaceAtomically(SystemCalls& system, const std::string& folder, const std::string& fileName,
                       std::string_view bytes, unsigned mode)
{
    std::string temporaryPath;
    int fd = -1;
    if (!createTemporary(system, folder, fileName, temporaryPath, fd))
        return false;
    // The mode is set on the open file, not at creation, so the user's umask cannot take away
    // the execute bit launchers look for.
    bool ok = writeAll(system, fd, bytes) && system.changeMode(fd, mode) == 0 && system.syncFile(fd) == 0;
    ok = (system.closeFile(fd) == 0) && ok;
    ok = ok && system.renamePath(temporaryPath, folder + "/" + fileName) == 0;
    if (!ok)
        system.unlinkPath(temporaryPath);
    return ok;
}

} // namespace

ShortcutFolders ShortcutFolders::forCurrentUser()
{
    return {hostPathOf(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
            hostPathOf(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))};
}

std::string shortcutFileName(const std::string& linkName)
{
    return withoutLinkExtension(linkName) + ".desktop";
}

bool CreateShortcut(SystemCalls& system, const ShortcutFolders& folders, ShortcutKind kind,
                    const std::string& linkName, const std::string& workDirHost,
                    const std::string& targetPathHost, const std::string& iconPath)
{
    try {
        const std::string name = withoutLinkExtension(linkName);
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return false;
        const bool onDesktop = kind == ShortcutKind::Desktop;
        if (!onDesktop && kind != ShortcutKind::OpenWith)
            return false;
        const std::string& folder = onDesktop ? folders.desktop : folders.applications;
        if (folder.empty())
            return false;
        if (onDesktop) {
            EntryStatus status;
            if (system.statPath(folder, status) != 0 || status.kind != EntryKind::Folder)
                return false;
        } else if (!ensureFolder(system, folder)) {
            return false;
        }
        const std::string text = desktopEntryText({name, targetPathHost, iconPath, workDirHost});
        return replaceAtomically(system, folder, shortcutFileName(linkName), text,
                                 onDesktop ? desktopFolderEntryMode : applicationsEntryMode);
    } catch (...) {
        // The command reports nothing; a failure to allocate is one more silent failure.
        return false;
    }
}

bool CreateShortcut(const ShortcutFolders& folders, ShortcutKind kind, const std::string& linkName,
                    const std::string& workDirHost, const std::string& targetPathHost,
                    const std::string& iconPath)
{
    PosixSystemCalls system;
    return CreateShortcut(system, folders, kind, linkName, workDirHost, targetPathHost, iconPath);
}

} // namespace vorpel
