#include "platform/DesktopApplications.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace vorpel {

namespace {

// A desktop tool answers at once; one that hangs must not hold the window.
constexpr int kToolTimeoutMs = 5000;

// What a tool printed on standard output when it ran to a clean end; empty otherwise.
QString toolAnswer(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kToolTimeoutMs))
        return {};
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(kToolTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The relative paths a desktop-file ID may stand for: "kde-kate.desktop" is "kde-kate.desktop"
// or "kde/kate.desktop" (each "-" may have been a folder's "/").
QStringList entryPathsOf(const QString& desktopFileId)
{
    QStringList paths{desktopFileId};
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        for (qsizetype dash = path.indexOf(QLatin1Char('-')); dash > 0;
             dash = path.indexOf(QLatin1Char('-'), dash + 1)) {
            QString folder = path;
            folder[dash] = QLatin1Char('/');
            if (!paths.contains(folder))
                paths.append(folder);
        }
    }
    return paths;
}

} // namespace

QString desktopEntryFileIn(const QStringList& applicationFolders, const QString& desktopFileId)
{
    if (desktopFileId.isEmpty() || desktopFileId.contains(QLatin1Char('/'))
        || !desktopFileId.endsWith(QLatin1String(".desktop")))
        return {};
    for (const QString& folder : applicationFolders) {
        for (const QString& relative : entryPathsOf(desktopFileId)) {
            const QFileInfo entry(QDir(folder).filePath(relative));
            if (entry.isFile())
                return entry.absoluteFilePath();
        }
    }
    return {};
}

QString defaultApplicationFor(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return {};
    const QString answer = toolAnswer(
        QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // One ID; a tool that printed anything else has not answered the question.
    if (answer.contains(QLatin1Char('\n')) || !answer.endsWith(QLatin1String(".desktop")))
        return {};
    return answer;
}

QString desktopEntryFile(const QString& desktopFileId)
{
    return desktopEntryFileIn(
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation), desktopFileId);
}

QStringList systemApplicationFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    folders.removeAll(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    return folders;
}

bool launchDesktopEntry(const QString& entryFile, const QString& hostPath)
{
    if (entryFile.isEmpty())
        return false;
    // gio reads the entry as the desktop does (Exec and its field codes, Path, Terminal) and
    // starts the program with the file as one argument of its own.
    return QProcess::startDetached(QStringLiteral("gio"),
                                   {QStringLiteral("launch"), entryFile, hostPath});
}

} // namespace vorpel
