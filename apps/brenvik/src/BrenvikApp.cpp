#include "BrenvikApp.h"

#include "AppFolders.h"
#include "Brenvik.h"
#include "CommandLine.h"
#include "bv/platform/ExecutablePath.h"
#include "bv/str.h"

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/dcclient.h>
#include <wx/image.h>

#include <GL/gl.h>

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

bool BrenvikApp::OnInit()
{
    wxInitAllImageHandlers();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i].ToStdString());
    if (!HandleStartupSwitches(args))
        return false;

    SetAppName("Brenvik");
    SetAppDir(ToWide(GetExecutableDir()));
    // The controller makes the user's folders and reads the settings.
    CBrenvik::GetInstance();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Brenvik", wxDefaultPosition, wxSize(1024, 800));
    new StartCanvas(frame);
    frame->Show();
    return true;
}
