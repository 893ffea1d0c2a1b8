#pragma once
// The world the secondary windows run in during a test: drive C: mapped onto a temporary
// folder, the real file system calls (with the current folder pinned inside that tree), scripted
// dialogs, a fake screen saver, a stand-in main window, and no pauses.
#include "core/FileError.h"
#include "platform/Services.h"
#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "tests/forms/FakeMainWindow.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"
#include "tests/support/qt/FakeScreenSaver.h"
#include "tests/support/qt/RecordingShellOpen.h"
#include "tests/support/qt/ScriptedDialogs.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace vorpel::test {

class SecondaryWindowTest : public ::testing::Test {
protected:
    SecondaryWindowTest();
    ~SecondaryWindowTest() override;

    // Writes a file at root/c/relative ("NC/A.NC" is C:\NC\A.NC).
    void writeC(const std::string& relative, std::string_view bytes) const;
    std::string readC(const std::string& relative) const { return tree.read("c/" + relative); }
    bool existsC(const std::string& relative) const;
    std::string hostC(const std::string& relative) const;

    // NAME.lst beside the program.
    std::string nameListHost() const { return services->location.nameListPath(); }

    // Runs action once, from the event loop, right after dialog has been shown (so inside its
    // modal exec()).
    static void whenShown(QDialog& dialog, std::function<void()> action);

    // The warning dialog's place for a window: its outer left + 50, top + 50.
    static QPoint plus50(const QWidget& window);

    TempTree tree;
    FaultySystemCalls sys;
    std::unique_ptr<FileNamespace> files;
    ScriptedDialogs dialogs;
    FakeScreenSaver screenSaver;
    RecordingShellOpen shell;
    std::unique_ptr<Services> services;
    FakeMainWindow main;
};

} // namespace vorpel::test
