/*
 * Redirects the process's XDG variables into a temporary tree and restores them on destruction.
 * addRecordingEntry writes a desktop entry and the script it runs; when the desktop starts that
 * entry, the script leaves a file under opened/, which opened() and waitForOpened() look for.
 * recordName ties the two sides together, so both must use the same id.
 */
#include "tests/support/qt/DesktopDatabase.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtGlobal>
#include <filesystem>

namespace vorpel::test {

namespace {

// The destructor restores just the variables listed here, so one that the constructor changes must
// be in this list.
constexpr const char* kVariables[] = {"XDG_DATA_HOME",   "XDG_DATA_DIRS",       "XDG_CONFIG_HOME",
                                      "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "XDG_MENU_PREFIX"};
// A started program records at once; the wait only covers a slow machine.
constexpr int kOpenWaitMs = 30000;

// The file that records what entry id was started on ("vendor/editor.desktop" lies in a
// sub-folder; its record does not).
std::string recordName(std::string id)
{
    // "vendor/editor.desktop" gives "opened/vendor-editor.desktop", so "vendor-editor.desktop"
    // would share its record.
    for (char& c : id)
        c = c == '/' ? '-' : c;
    return "opened/" + id;
}

} // namespace

DesktopDatabase::DesktopDatabase()
{
    for (const char* name : kVariables) {
        // Unset is stored as nullopt, apart from set but empty, so that the destructor can unset
        // it again.
        saved_.emplace_back(name,
                            qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt);
    }
    tree_.mkdir("data/applications");
    tree_.mkdir("system/applications");
    tree_.mkdir("config");
    tree_.mkdir("system-config");
    // The scripts redirect into this folder without creating it, so it must exist before one runs.
    tree_.mkdir("opened");
    // The file types of the system, none of its programs.
    std::filesystem::create_symlink("/usr/share/mime", tree_.root() / "system/mime");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(host("data")));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(host("system")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(host("config")));
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString(host("system-config")));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    qunsetenv("XDG_MENU_PREFIX");
}

DesktopDatabase::~DesktopDatabase()
{
    // This runs before tree_ is destroyed, so the variables stop pointing into the tree before it
    // is deleted.
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

std::string DesktopDatabase::addRecordingEntry(Folder folder, const std::string& id,
                                               const std::string& mimeTypes)
{
    const std::string record = host(recordName(id));
    // The script writes to a .part file and then renames it, so opened() never sees a half-written
    // record. printf '%s' adds no newline, so the record holds exactly the argument.
    const std::filesystem::path script =
        tree_.write("bin/" + recordName(id) + ".sh",
                    "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record
                        + ".part' '" + record + "'\n");
    // The file is written without execute permission, which the desktop needs to run it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string relative =
        (folder == Folder::User ? "data/applications/" : "system/applications/") + id;
    return tree_
        .write(relative,
               "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + script.string()
                   + " %f\nMimeType=" + mimeTypes + "\nTerminal=false\n")
        .string();
}

void DesktopDatabase::setDefault(const std::string& mimeType, const std::string& id)
{
    // The whole list is written anew on each call, so earlier choices stay. A second choice for
    // the same type adds a line and does not replace the first.
    defaults_.emplace_back(mimeType, id);
    std::string text = "[Default Applications]\n";
    for (const auto& [type, entry] : defaults_)
        text += type + "=" + entry + "\n";
    tree_.write("config/mimeapps.list", text);
}

std::optional<std::string> DesktopDatabase::opened(const std::string& id) const
{
    if (!std::filesystem::exists(tree_.root() / recordName(id)))
        return std::nullopt;
    return tree_.read(recordName(id));
}

std::optional<std::string> DesktopDatabase::waitForOpened(const std::string& id) const
{
    const QDeadlineTimer deadline(kOpenWaitMs);
    while (!deadline.hasExpired()) {
        if (std::optional<std::string> file = opened(id))
            return file;
        // Sleeps without running the event loop, so Qt events of this thread wait meanwhile.
        QThread::msleep(20);
    }
    // One last look, for a record that arrived during the final sleep.
    return opened(id);
}

} // namespace vorpel::test
