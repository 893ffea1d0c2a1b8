#pragma once
// What the desktop's own database says about the programs that open files: the program chosen
// for a file type, the desktop entry behind a desktop-file ID, and starting an entry on a file.
// Each question goes to the desktop's own tools (xdg-mime, gio) with its arguments as an argv
// list, never through a shell command line, and is asked afresh each time, so a choice the user
// made a moment ago counts.
#include <QString>
#include <QStringList>

namespace vorpel {

// The desktop-file ID ("org.example.Editor.desktop") of the program the desktop opens files of
// mimeType with; empty when it has none, or when the desktop cannot be asked.
QString defaultApplicationFor(const QString& mimeType);

// The file of the desktop entry with that desktop-file ID, found as the desktop finds it: in
// $XDG_DATA_HOME/applications first, then in each applications folder of $XDG_DATA_DIRS, with
// "-" in the ID standing for a sub-folder where the entry lies in one. Empty when there is none.
QString desktopEntryFile(const QString& desktopFileId);

// The same among the given applications folders, in their order.
QString desktopEntryFileIn(const QStringList& applicationFolders, const QString& desktopFileId);

// The system's applications folders (in each folder of $XDG_DATA_DIRS), where an install puts
// its entries; the user's own ($XDG_DATA_HOME/applications) is not among them.
QStringList systemApplicationFolders();

// Starts the program of the desktop entry file on the file hostPath, as the desktop would
// (its Exec line with the file in place of its field code), without waiting for it. False when
// it could not be started.
bool launchDesktopEntry(const QString& entryFile, const QString& hostPath);

} // namespace vorpel
