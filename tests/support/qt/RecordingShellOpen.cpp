/*
 * Appends each request to the list for its kind and opens nothing.
 */
#include "tests/support/qt/RecordingShellOpen.h"

namespace vorpel::test {

void RecordingShellOpen::openFile(const QString& hostPath)
{
    files.push_back(hostPath);
}

void RecordingShellOpen::openAddress(const QString& address)
{
    addresses.push_back(address);
}

} // namespace vorpel::test
