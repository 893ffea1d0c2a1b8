#include "app/VorpelApp.h"

#include "app/DeferredIconStyle.h"
#include "app/FontConfigPreload.h"
#include "app/ProgramWindows.h"
#include "app/SessionEnd.h"
#include "app/StartOptions.h"
#include "core/FileError.h"
#include "core/IniDocument.h"
#include "forms/ProgramDialogs.h"
#include "platform/CommandBoundary.h"
#include "platform/Fonts.h"
#include "platform/InstanceGuard.h"
#include "platform/QtTranslations.h"
#include "platform/ScreenSaver.h"
#include "platform/ShellOpen.h"
#include "system/DriveMap.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/FileSizeSignal.h"
#include "system/FileWriter.h"
#include "system/HomeFolder.h"
#include "system/ProgramLocation.h"
#include "system/SettingsPlace.h"
#include "system/SystemCalls.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace vorpel {

namespace {

constexpr unsigned kUserSettingsFolderMode = 0700; // what the base-directory rules ask for

void showStartupError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vorpel"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

int runVorpel(int argc, char** argv, const std::function<void(QMainWindow&)>& afterShow)
{
    ignoreFileSizeSignal();
    const ProgramLocation location = ProgramLocation::current();
    // Answered before the instance guard and the application: they need no display, and a
    // running window must not swallow them.
    const StartRequest request =
        startRequest(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (request != StartRequest::Windows) {
        PosixSystemCalls system;
        std::cout << (request == StartRequest::Help
                          ? vorpelUsageText(
                                location.withSettingsPlace(system, ConfigEnvironment::current())
                                    .settingsPath())
                          : vorpelVersionText());
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    // A second start under the same executable file name ends at once, silently.
    const auto guard = InstanceGuard::acquire(location.fileName());
    if (!guard)
        return 0;

    // Before anything else: a SIGTERM during start-up must still end in the ordinary close.
    SessionEnd sessionEnd;
    FontConfigPreload fontConfig;
    QApplication app(argc, argv);
    sessionEnd.listen();
    installDeferredIconStyle();
    // The standard dialogs and buttons in the program's language.
    const QtTranslations translations = installQtTranslations();
    try {
        QApplication::setApplicationName(QStringLiteral("Vorpel"));
        installFontSubstitutions();

        PosixSystemCalls system;
        // Beside the program when it may write there; else in the user's configuration folder,
        // made now so that the first close finds it (a failure shows then, at the write).
        const ProgramLocation placed =
            location.withSettingsPlace(system, ConfigEnvironment::current());
        if (placed.settingsFolder != location.folder())
            makeFolderAndParents(system, placed.settingsFolder, kUserSettingsFolderMode);
        // The drive map comes from the settings file's "Drives" section, read before any window,
        // with drive C: in the home folder vorpel-batch takes too.
        SettingsRead settings = readSettingsFile(system, placed.settingsPath());
        FileNamespace files(DriveMap::fromSettings(settings.document, homeFolder()), system);
        ProgramDialogs dialogs(system, &files);
        DesktopShellOpen shell;
        DBusScreenSaver screenSaver;
        Services services{dialogs, files, shell, screenSaver, placed, Pacing{}};
        services.userFolders = ShortcutFolders::forCurrentUser();
        services.settings = std::move(settings.document);
        services.settingsRefusal = std::move(settings.refusal);
        services.history = HistoryPlace{defaultHistoryPath()};

        QStringList arguments = QApplication::arguments();
        if (!arguments.isEmpty())
            arguments.removeFirst();
        arguments.removeOne(QStringLiteral("--")); // it only ends the options
        fontConfig.wait();
        ProgramWindows windows(services, arguments, SecondaryWindows::OnFirstUse);
        TForm1& mainWindow = windows.Form1;
        // A request during start-up (it ended any box shown then): the ordinary close at once.
        if (sessionEnd.requested())
            return mainWindow.closeAtSessionEnd() ? 0 : 1;
        sessionEnd.closeOnRequest([&mainWindow] { return mainWindow.closeAtSessionEnd(); });
        mainWindow.show();
        if (afterShow)
            afterShow(mainWindow);
        QApplication::exec();
        if (sessionEnd.closeFailed())
            return 1;
    } catch (const FileError& error) {
        showStartupError(errorText(error));
    } catch (const std::exception& error) {
        showStartupError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showStartupError(QString());
    }
    return 0;
}

} // namespace vorpel
