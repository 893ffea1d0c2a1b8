/*
 * Lays out the temporary tree and the services once, then builds a program over them at each
 * start. The folders exist before the namespace that maps C: to one of them, and start reads the
 * settings file anew, so a test may write it first.
 */
#include "tests/app/AppHarness.h"

#include "core/Pacing.h"
#include "forms/ProgramDialogs.h"
#include "system/FileIo.h"

namespace vorpel::test {

AppHarness::AppHarness(bool useRealDialogs)
{
    system.kernelCopy = true;
    tree.mkdir("c");
    tree.mkdir("bin");
    DriveMap drives = DriveMap::defaults(hostPath("c"));
    files = std::make_unique<FileNamespace>(drives, system);
    if (useRealDialogs)
        realDialogs = std::make_unique<ProgramDialogs>(system, files.get());
    ProgramLocation location;
    location.executablePath = hostPath("bin/vorpel");
    // Takes the scripted dialogs unless real ones were made above, so that choice must come first.
    services = std::make_unique<Services>(Services{realDialogs ? *realDialogs : dialogs, *files,
                                                   shell, screenSaver, location, Pacing::none()});
}

ProgramWindows& AppHarness::start(const QStringList& arguments)
{
    // Ends the previous program before its settings are replaced, so two never share the services.
    program_.reset();
    SettingsRead settings = readSettingsFile(system, settingsPath()); // as start-up reads it
    services->settings = std::move(settings.document);
    services->settingsRefusal = std::move(settings.refusal);
    program_ = std::make_unique<ProgramWindows>(*services, arguments);
    return *program_;
}

} // namespace vorpel::test
