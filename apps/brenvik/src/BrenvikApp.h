#pragma once

#include <wx/app.h>

class BrenvikApp : public wxApp
{
public:
    ~BrenvikApp() override;
    bool OnInit() override;
    // An exception that leaves an event handler is shown in the "Error" box and
    // the program goes on, as for a failed command.
    bool OnExceptionInMainLoop() override;
};

wxDECLARE_APP(BrenvikApp);
