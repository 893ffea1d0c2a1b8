#include "platform/ShellOpen.h"

#include "platform/ShellAddress.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorpel {

// The desktop's handler gets the file as a URL argument; nothing is passed through a shell
// command line, so names with blanks, quotes or ";" cannot turn into commands. The result is
// not looked at: a file or address the desktop cannot open is not reported.
void DesktopShellOpen::openFile(const QString& hostPath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(hostPath));
}

void DesktopShellOpen::openAddress(const QString& address)
{
    QDesktopServices::openUrl(addressUrl(address));
}

} // namespace vorpel
