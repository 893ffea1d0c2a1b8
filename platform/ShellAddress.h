#pragma once
// How an address handed to the desktop becomes a URL: an address without a scheme (the maker's
// home page is kept as host name and path) is an https address; "mailto:" and other addresses
// with a scheme go as given.
#include <QString>
#include <QUrl>

namespace vorpel {

QUrl addressUrl(const QString& address);

} // namespace vorpel
