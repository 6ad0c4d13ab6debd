#include "BrenvikApp.h"

#include <cstdlib>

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
#include "bv/platform/ExecutablePath.h"
#include "bv/str.h"

BrenvikApp::~BrenvikApp() { StopLog(); }

bool BrenvikApp::Initialize(int& argc, wxChar** argv)
{
    // Our own file calls hand a name's UTF-8 bytes to the system. The toolkit
    // and its file dialogs follow this setting, which they would otherwise take
    // from the locale's character set, spelling the same name differently.
    setenv("G_FILENAME_ENCODING", "UTF-8", 1);
    return wxApp::Initialize(argc, argv);
}

bool BrenvikApp::OnInit()
{
    RegisterEverything();
    // Named before the user's folder is taken: until then the toolkit names it
    // after the executable, a second folder on a case-sensitive file system.
    SetAppName("Brenvik");
    const std::wstring userDir = GetUserDataDir();
    CreateFolderIfMissing(userDir, 0700);
    InstallCrashReporting(userDir);
    StartLog(userDir);

    if (!ProcessorIsSupported())
        return false;
    wxInitAllImageHandlers();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    if (!HandleStartupSwitches(args))
        return false;
    // The running binary, not argv[0], which is a bare name when started from
    // PATH. The toolkit's answer goes through the C locale and falls back on
    // argv[0] for a folder whose name goes beyond ASCII.
    SetAppDir(AppDirFromExecutable(ToWide(GetExecutableDir())));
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
