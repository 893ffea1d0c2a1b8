#pragma once
// The whole program in one process, against a temporary tree: drive C: is <tree>/c, the
// executable "lives" in <tree>/bin, and every question goes to scripted dialogs.
#include "app/ProgramWindows.h"
#include "platform/DriveMap.h"
#include "platform/FileNamespace.h"
#include "platform/Services.h"
#include "platform/SystemCalls.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/RecordingShellOpen.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempTree.h"

#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace vorpel::test {

// The real calls, except that opening any path in refusedOpens fails with EACCES: root reads
// every file, so an unreadable file has to be made this way.
class RefusingSystemCalls : public PosixSystemCalls {
public:
    int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) override
    {
        if (refusedOpens.count(path) != 0)
            return 13; // EACCES
        return PosixSystemCalls::openFile(path, flags, mode, fd);
    }
    // A size reported for a path in place of its real one: a file far larger than memory,
    // without making one.
    int statPath(const std::string& path, EntryStatus& out) override
    {
        const int rc = PosixSystemCalls::statPath(path, out);
        if (const auto claimed = claimedSizes.find(path); rc == 0 && claimed != claimedSizes.end())
            out.size = claimed->second;
        return rc;
    }
    std::set<std::string> refusedOpens;
    std::map<std::string, std::uint64_t> claimedSizes;
};

class AppHarness {
public:
    // realDialogs: the program's own dialogs instead of the scripted ones, for tests that answer
    // them with the keyboard (tests/support/KeyboardUser).
    explicit AppHarness(bool realDialogs = false);

    // Builds the program as start-up does, with these command-line arguments.
    ProgramWindows& start(const QStringList& arguments = {});
    void stop() { program_.reset(); }

    std::string hostPath(const std::string& relative) const { return (tree.root() / relative).string(); }
    std::string settingsPath() const { return hostPath("bin/vorpel.INI"); }

    TempTree tree;
    RefusingSystemCalls system;
    std::unique_ptr<FileNamespace> files;
    ScriptedDialogs dialogs;
    std::unique_ptr<Dialogs> realDialogs;
    RecordingShellOpen shell;
    FakeScreenSaver screenSaver;
    std::unique_ptr<Services> services;

private:
    std::unique_ptr<ProgramWindows> program_;
};

} // namespace vorpel::test
