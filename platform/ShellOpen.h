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

class DesktopShellOpen : public ShellOpen {
public:
    void openFile(const QString& hostPath) override;
    void openAddress(const QString& address) override;
};

} // namespace vorpel
