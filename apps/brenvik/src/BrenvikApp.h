#pragma once

#include <wx/app.h>

class BrenvikApp : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(BrenvikApp);
