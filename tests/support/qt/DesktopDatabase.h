#pragma once
// A desktop of the test's own: the XDG folders of this process (and of the desktop tools it
// starts) point into a temporary tree for the object's life, with the system's shared-mime-info
// database and nothing else of the system's, under XDG_CURRENT_DESKTOP=GNOME. Entries added
// here run a small script that records the file it was given, so a test sees what the desktop
// really started.
#include "tests/support/TempTree.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorpel::test {

class DesktopDatabase {
public:
    DesktopDatabase();
    ~DesktopDatabase(); // gives the process its environment back
    DesktopDatabase(const DesktopDatabase&) = delete;
    DesktopDatabase& operator=(const DesktopDatabase&) = delete;

    enum class Folder { User, System };
    // An entry with that desktop-file ID, declaring mimeTypes ("text/plain;"), whose program
    // records its argument; returns the entry's file.
    std::string addRecordingEntry(Folder folder, const std::string& id,
                                  const std::string& mimeTypes);
    // The user's choice of program for a type, in $XDG_CONFIG_HOME/mimeapps.list.
    void setDefault(const std::string& mimeType, const std::string& id);
    // What the program of entry id was started on, once it has been; none after a wait that
    // saw nothing.
    std::optional<std::string> waitForOpened(const std::string& id) const;
    // What it was started on so far; none when not started.
    std::optional<std::string> opened(const std::string& id) const;

    const TempTree& tree() const { return tree_; }
    std::string userApplications() const { return host("data/applications"); }
    std::string configHome() const { return host("config"); }
    std::string host(const std::string& relative) const
    {
        return (tree_.root() / relative).string();
    }

private:
    TempTree tree_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
    std::vector<std::pair<std::string, std::string>> defaults_;
};

} // namespace vorpel::test
