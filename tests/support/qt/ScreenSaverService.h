#pragma once
// A stand-in for the desktop's org.freedesktop.ScreenSaver service on a test's private bus:
// hands out cookies and records the Inhibit / UnInhibit calls it receives.
#include <QObject>
#include <QString>
#include <vector>

namespace vorpel::test {

class ScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Inhibition {
        QString application;
        QString reason;
        uint cookie = 0;
    };

    std::vector<Inhibition> inhibitions; // every Inhibit call, in order
    std::vector<uint> released;          // the cookies of every UnInhibit call, in order

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    uint nextCookie_ = 4711;
};

} // namespace vorpel::test
