#include "platform/ShellOpen.h"

#include "platform/DesktopApplications.h"
#include "platform/ShellAddress.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QUrl>

namespace vorpel {

// The desktop's program gets the file as one argument of its own; nothing is passed through a
// shell command line, so names with blanks, quotes or ";" cannot turn into commands. The result
// is not looked at: a file or address the desktop cannot open is not reported.
//
// The program is the one the desktop's database names for the file's type, started from its
// entry as the desktop starts it; where the type has none, the one for plain text. Where the
// database cannot be asked (its tools are missing) or names neither, the file goes to the
// desktop's own opener as it stands, which opens what it can and reports nothing.
void DesktopShellOpen::openFile(const QString& hostPath)
{
    // The type as the desktop sees it: the same shared-mime-info database, by name and content.
    const QString type = QMimeDatabase().mimeTypeForFile(hostPath).name();
    QString program = defaultApplicationFor(type);
    if (program.isEmpty())
        program = defaultApplicationFor(QStringLiteral("text/plain"));
    if (!program.isEmpty() && launchDesktopEntry(desktopEntryFile(program), hostPath))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(hostPath));
}

void DesktopShellOpen::openAddress(const QString& address)
{
    QDesktopServices::openUrl(addressUrl(address));
}

} // namespace vorpel
