#pragma once
// A picture of a dialog on the virtual display, kept beside the test program
// (in "screenshots/") for people to look at.

#include <filesystem>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>

#include "app_test_support.h"
#include "ui_actions.h"

inline void KeepScreenshot(wxDialog* dialog, const std::string& name)
{
    WaitUntilShown(dialog);
    PumpUntilIdle();
    wxClientDC screen(dialog);
    const wxSize size = dialog->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    std::filesystem::create_directories("screenshots");
    bitmap.SaveFile("screenshots/" + name + ".png", wxBITMAP_TYPE_PNG);
}
