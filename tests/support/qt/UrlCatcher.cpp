/*
 * Registers catchUrl by name as handler of each scheme, so the slot must keep that name; the
 * destructor unregisters the same schemes.
 */
#include "tests/support/qt/UrlCatcher.h"

#include <QDesktopServices>

namespace vorpel::test {

UrlCatcher::UrlCatcher(QStringList schemes) : schemes_(std::move(schemes))
{
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "catchUrl");
}

UrlCatcher::~UrlCatcher()
{
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlCatcher::catchUrl(const QUrl& url)
{
    urls.push_back(url);
}

} // namespace vorpel::test
