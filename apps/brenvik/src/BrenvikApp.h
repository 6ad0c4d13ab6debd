#pragma once

#include <wx/app.h>

class BrenvikApp : public wxApp
{
public:
    ~BrenvikApp() override;
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    // Keeps the settings and the tools.
    int OnExit() override;
    // An exception that leaves an event handler is shown in the "Error" box and
    // the program goes on, as for a failed command.
    bool OnExceptionInMainLoop() override;

protected:
    // The start-up self-check step; the start-up benchmark measures start-up
    // without it by overriding this.
    virtual bool SelfChecksPass();
};

wxDECLARE_APP(BrenvikApp);
