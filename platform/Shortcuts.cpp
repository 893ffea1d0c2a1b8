#include "platform/Shortcuts.h"

#include "core/DesktopEntry.h"
#include "core/PlainText.h"
#include "platform/DesktopApplications.h"
#include "system/FileWriter.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <string_view>
#include <utility>

namespace vorpel {

namespace {

constexpr unsigned kDesktopFolderEntryMode = 0755; // launchers refuse to start untrusted entries
constexpr unsigned kApplicationsEntryMode = 0644;
constexpr unsigned kNewFolderMode = 0700; // what the base-directory rules ask for

std::string hostPathOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// File managers find an entry's file types in the folder's mimeinfo.cache, not in the entry:
// an entry under the installed one's ID without it hides the program from "Open With". The
// desktop's own tool writes the cache; where it is missing there is nothing to refresh.
void refreshMimeCache(const std::string& applicationsFolder)
{
    QProcess::execute(QStringLiteral("update-desktop-database"),
                      {QFile::decodeName(QByteArray::fromStdString(applicationsFolder))});
}

std::string withoutLinkExtension(const std::string& linkName)
{
    constexpr std::string_view linkExtension = ".lnk";
    if (endsWithIgnoringAsciiCase(linkName, linkExtension))
        return linkName.substr(0, linkName.size() - linkExtension.size());
    return linkName;
}

} // namespace

ShortcutFolders ShortcutFolders::forCurrentUser()
{
    std::vector<std::string> systemApplications;
    for (const QString& folder : systemApplicationFolders())
        systemApplications.push_back(hostPathOf(folder));
    return {hostPathOf(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
            hostPathOf(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)),
            hostPathOf(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                + "/icons/hicolor/48x48/apps",
            std::move(systemApplications),
            hostPathOf(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))};
}

std::string installedEntryFile(const ShortcutFolders& folders)
{
    QStringList applications;
    for (const std::string& folder : folders.systemApplications)
        applications.append(QFile::decodeName(QByteArray::fromStdString(folder)));
    return hostPathOf(desktopEntryFileIn(applications, QString::fromLatin1(kDesktopFileId)));
}

bool makeInstalledEntryTheDefault(const ShortcutFolders& folders)
{
    try {
        if (folders.config.empty())
            return false;
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QFile::decodeName(QByteArray::fromStdString(folders.config)));
        tool.setProcessEnvironment(environment);
        tool.setStandardInputFile(QProcess::nullDevice());
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start(QStringLiteral("xdg-mime"),
                   {QStringLiteral("default"), QString::fromLatin1(kDesktopFileId),
                    QString::fromLatin1(kLinkListMimeType)});
        constexpr int kToolTimeoutMs = 10000;
        if (!tool.waitForStarted(kToolTimeoutMs))
            return false;
        if (!tool.waitForFinished(kToolTimeoutMs)) {
            tool.kill();
            tool.waitForFinished(kToolTimeoutMs);
            return false;
        }
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    } catch (...) {
        return false; // the command reports no failure
    }
}

std::string shortcutFileName(const std::string& linkName)
{
    return withoutLinkExtension(linkName) + ".desktop";
}

bool writeShortcut(SystemCalls& system, const ShortcutFolders& folders, ShortcutKind kind,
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
        } else if (makeFolderAndParents(system, folder, kNewFolderMode) != 0) {
            return false;
        }
        const std::string text = desktopEntryText({name, targetPathHost, iconPath, workDirHost});
        // On the desktop the entry carries the shortcut's name; among the applications it takes
        // the installed entry's ID, so that "Open With" lists the program once.
        const std::string fileName = onDesktop ? shortcutFileName(linkName) : kDesktopFileId;
        // The mode is set on the open file, not at creation, so the user's umask cannot take
        // away the execute bit launchers look for.
        if (replaceFile(system, folder + "/" + fileName, text, Durability::Ordered,
                        onDesktop ? kDesktopFolderEntryMode : kApplicationsEntryMode)
            != 0)
            return false;
        if (!onDesktop)
            refreshMimeCache(folder);
        return true;
    } catch (...) {
        // The command reports nothing; a failure to allocate is one more silent failure.
        return false;
    }
}

} // namespace vorpel
