#include "BrenvikApp.h"

#include <spdlog/spdlog.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "BrenvikAppChecks.h"
#include "BrenvikAppDir.h"
#include "BrenvikAppLanguage.h"
#include "BrenvikAppLog.h"
#include "CommandLine.h"
#include "MainWindowStartup.h"
#include "Registrations.h"
#include "stepimport/StepImport.h"

BrenvikApp::~BrenvikApp() { StopLog(); }

bool BrenvikApp::OnInit()
{
    RegisterEverything();
    // Named before the user's folder is taken: until then the toolkit names it
    // after the executable, a second folder on a case-sensitive file system.
    SetAppName("Brenvik");
    const std::wstring userDir = GetUserDataDir();
    CreateFolderIfMissing(userDir, 0700);
    InstallCrashReporting(userDir);
    InstallStepFaultHandling();
    StartLog(userDir);

    if (!ProcessorIsSupported())
        return false;
    wxInitAllImageHandlers();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i].ToStdString());
    if (!HandleStartupSwitches(args))
        return false;
    // The running binary, not argv[0], which is a bare name when started from PATH.
    SetAppDir(AppDirFromExecutable(wxStandardPaths::Get().GetExecutablePath().ToStdWstring()));
    if (!SelfChecksPass())
        return false;

    // The controller makes the user's folders and reads the settings.
    CBrenvik::GetInstance();
    CBrenvik::GetPrefs();
    InstallLibraryHooks();
    // Kept for the life of the process.
    LoadInterfaceLanguage(userDir);

    BringUpMainWindow();
    return true;
}

int BrenvikApp::OnExit()
{
    SaveAtExit();
    return wxApp::OnExit();
}

bool BrenvikApp::SelfChecksPass() { return StartupChecksPass(); }

bool BrenvikApp::OnExceptionInMainLoop()
{
    spdlog::error("An event handler ended with an exception");
    ShowCurrentExceptionError();
    return true;
}
