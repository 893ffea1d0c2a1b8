#pragma once
// A ShellOpen for tests: records what the program asked the desktop to open.
#include "platform/ShellOpen.h"

#include <QString>
#include <vector>

namespace vorpel::test {

class RecordingShellOpen : public ShellOpen {
public:
    void openFile(const QString& hostPath) override;
    void openAddress(const QString& address) override;

    std::vector<QString> files;     // host paths, in order
    std::vector<QString> addresses; // addresses as given, in order
};

} // namespace vorpel::test
