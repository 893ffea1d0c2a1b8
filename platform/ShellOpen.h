#pragma once
// The desktop's handler for a file or an address. The file is handed over as an argument,
// never through a shell command line.
#include <QString>

namespace vorpel {

class ShellOpen {
public:
    virtual ~ShellOpen() = default;
    virtual void openFile(const QString& hostPath) = 0;
    // An address without a scheme is opened as an https address; "mailto:" as given.
    virtual void openAddress(const QString& address) = 0;
};

// A file goes to the desktop's program for its type. Where the desktop has none for that type
// (an NC program "O1000.NC" is taken for a NetCDF data file, which nothing opens), it goes to the
// desktop's program for plain text, as NC programs are text: the choice a user double-clicking
// it in a file manager would make. Only where nothing opens plain text either is nothing opened,
// and nothing is reported. Addresses go to the desktop's opener (QDesktopServices).
class DesktopShellOpen : public ShellOpen {
public:
    void openFile(const QString& hostPath) override;
    void openAddress(const QString& address) override;
};

} // namespace vorpel
