#include "BrenvikApp.h"

#include <spdlog/spdlog.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <GL/gl.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "BrenvikAppChecks.h"
#include "BrenvikAppDir.h"
#include "BrenvikAppLanguage.h"
#include "BrenvikAppLog.h"
#include "CommandLine.h"
#include "Registrations.h"

namespace {

// Placeholder view until the 3-D view lands: proves the GL context works.
class StartCanvas : public wxGLCanvas
{
public:
    explicit StartCanvas(wxWindow* parent)
        : wxGLCanvas(parent, wxID_ANY, nullptr), m_context(this)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            SetCurrent(m_context);
            glClearColor(0.85f, 0.87f, 0.9f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SwapBuffers();
        });
    }

private:
    wxGLContext m_context;
};

}  // namespace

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

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Brenvik", wxDefaultPosition, wxSize(1024, 800));
    new StartCanvas(frame);
    frame->Show();
    return true;
}

bool BrenvikApp::SelfChecksPass() { return StartupChecksPass(); }

bool BrenvikApp::OnExceptionInMainLoop()
{
    spdlog::error("An event handler ended with an exception");
    ShowCurrentExceptionError();
    return true;
}
