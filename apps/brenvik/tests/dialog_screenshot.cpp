/*
 * Copies a window's client area off the screen into a bitmap once it is shown and idle, then saves
 * it as PNG; an empty area yields no file.
 */
#include "dialog_screenshot.h"

#include <filesystem>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include "app_test_support.h"
#include "ui_actions.h"

void KeepDialogScreenshot(wxWindow* window, const std::string& name)
{
    WaitUntilShown(window);
    PumpUntilIdle();
    wxClientDC screen(window);
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    // The bitmap must leave the memory DC before it is saved.
    memory.SelectObject(wxNullBitmap);
    std::filesystem::create_directories("screenshots");
    bitmap.SaveFile("screenshots/" + name + ".png", wxBITMAP_TYPE_PNG);
}
