#include "platform/ShellAddress.h"

#include <QRegularExpression>

namespace vorpel {

QUrl addressUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    // "scheme://..." or "mailto:..."; a bare "host:port/path" must not be read as a scheme.
    static const QRegularExpression withScheme(
        QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.-]*://|mailto:)"),
        QRegularExpression::CaseInsensitiveOption);
    if (withScheme.match(trimmed).hasMatch())
        return QUrl(trimmed);
    return QUrl(QStringLiteral("https://") + trimmed);
}

} // namespace vorpel
