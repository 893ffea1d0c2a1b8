#pragma once
// The whole program in one process, against a temporary tree: drive C: is <tree>/c, the
// executable "lives" in <tree>/bin, and every question goes to scripted dialogs.
#include "app/ProgramWindows.h"
#include "platform/Services.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/FakeScreenSaver.h"
#include "tests/support/qt/RecordingShellOpen.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QStringList>
#include <memory>
#include <string>

namespace vorpel::test {

class AppHarness {
public:
    // realDialogs: the program's own dialogs instead of the scripted ones, for tests that answer
    // them with the keyboard (tests/support/qt/KeyboardUser).
    explicit AppHarness(bool realDialogs = false);

    // Builds the program as start-up does, with these command-line arguments.
    ProgramWindows& start(const QStringList& arguments = {});
    void stop() { program_.reset(); }

    std::string hostPath(const std::string& relative) const
    {
        return (tree.root() / relative).string();
    }
    std::string settingsPath() const { return hostPath("bin/vorpel.INI"); }

    TempTree tree;
    FaultySystemCalls system;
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
