/*
 * Records each Inhibit with the cookie it returns, counting up from 4711; released cookies are
 * stored unchecked.
 */
#include "tests/support/qt/ScreenSaverService.h"

namespace vorpel::test {

uint ScreenSaverService::Inhibit(const QString& application, const QString& reason)
{
    inhibitions.push_back({application, reason, nextCookie_});
    return nextCookie_++;
}

void ScreenSaverService::UnInhibit(uint cookie)
{
    released.push_back(cookie);
}

} // namespace vorpel::test
