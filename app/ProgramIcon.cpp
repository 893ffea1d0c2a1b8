#include "app/ProgramIcon.h"

#include "app/DeferredIcon.h"
#include "system/FileWriter.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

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
constexpr char kIconThemeName[] = "vorpel"; // what an installed program provides

} // namespace

void installProgramIcon()
{
    initProgramResources();
    // Read when a window first shows it, not while the main window is being built.
    QApplication::setWindowIcon(deferredIcon([] { return QIcon(kIconResource); }));
}

std::string shortcutIconPath(SystemCalls& system, const std::string& iconFolder)
{
    initProgramResources();
    QFile builtIn(kIconResource);
    if (!builtIn.open(QIODevice::ReadOnly))
        return kIconThemeName;
    const QByteArray bytes = builtIn.readAll();
    if (iconFolder.empty())
        return kIconThemeName;
    const std::string& folder = iconFolder;
    const std::string path = folder + "/vorpel.png";

    QFile existing(QFile::decodeName(QByteArray::fromStdString(path)));
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return path;

    // Replaced whole or not at all, so a desktop never reads half an icon.
    if (makeFolderAndParents(system, folder, 0700) != 0
        || replaceFile(system, path, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                       Durability::Ordered, 0644)
            != 0)
        return kIconThemeName;
    return path;
}

} // namespace vorpel
