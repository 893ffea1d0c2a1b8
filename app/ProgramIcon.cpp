#include "app/ProgramIcon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSaveFile>
#include <QStandardPaths>

// The resources are compiled into a static library; nothing refers to them by name, so the
// linker would leave them out of the program without this reference. Outside any namespace, as
// Qt requires.
static void initProgramResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace vorpel {

namespace {

const QString kIconResource = QStringLiteral(":/vorpel/vorpel.png");

} // namespace

void installProgramIcon()
{
    initProgramResources();
    QApplication::setWindowIcon(QIcon(kIconResource));
}

std::string shortcutIconPath()
{
    initProgramResources();
    QFile builtIn(kIconResource);
    if (!builtIn.open(QIODevice::ReadOnly))
        return "vorpel";
    const QByteArray bytes = builtIn.readAll();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/icons/hicolor/48x48/apps");
    const QString path = folder + QStringLiteral("/vorpel.png");

    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return QFile::encodeName(path).toStdString();
    existing.close();

    // Replaced whole or not at all, so a desktop never reads half an icon.
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit())
        return "vorpel";
    return QFile::encodeName(path).toStdString();
}

} // namespace vorpel
