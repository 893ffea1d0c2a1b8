#pragma once
// Catches the URLs the program hands to the desktop (QDesktopServices::openUrl) for the schemes
// it is installed for, so a test can check them without starting a browser or an editor.
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace vorpel::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QStringList schemes);
    ~UrlCatcher() override; // gives the schemes back to the desktop

    std::vector<QUrl> urls;

public slots:
    void catchUrl(const QUrl& url);

private:
    QStringList schemes_;
};

} // namespace vorpel::test
