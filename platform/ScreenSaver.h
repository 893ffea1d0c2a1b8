#pragma once
// Keeps the screen saver from starting while a long join runs, without changing the user's
// own setting: org.freedesktop.ScreenSaver Inhibit / UnInhibit; nothing where it is missing.
#include <QString>
#include <cstdint>
#include <utility>

namespace vorpel {

class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    virtual void inhibit() = 0;   // idempotent while inhibited
    virtual void uninhibit() = 0; // idempotent when not inhibited
};

class DBusScreenSaver : public ScreenSaver {
public:
    DBusScreenSaver() = default; // on the session bus
    // On the Qt D-Bus connection of that name (a test's private bus).
    explicit DBusScreenSaver(QString connectionName) : connectionName_(std::move(connectionName)) {}
    ~DBusScreenSaver() override;
    void inhibit() override;
    void uninhibit() override;
    // Whether the service granted an inhibition that is not yet released: only then does
    // uninhibit send its cookie.
    bool isInhibiting() const { return inhibited_; }

private:
    QString connectionName_; // empty: the session bus
    bool inhibited_ = false;
    std::uint32_t cookie_ = 0;
};

} // namespace vorpel
