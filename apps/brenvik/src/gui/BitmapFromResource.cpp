/*
 * Shows a named image in a static bitmap control at its size over the divisor, which must not be
 * zero; an image that fails to load leaves the control unchanged.
 */
#include "gui/BitmapFromResource.h"

#include <cmath>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/statbmp.h>

#include "AppFolders.h"

void SetBitmapFromResource(const char* name, wxStaticBitmap* control, double divisor)
{
    const wxImage image = LoadImage(name);
    if (!image.IsOk())
        return;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // A 300x150 image gives 300x150, 150x75 and 100x50 for the bundle to choose from by display
    // scale.
    wxVector<wxBitmap> sizes;
    sizes.push_back(wxBitmap(image));
    for (int part : {2, 3})
        if (width / part > 0 && height / part > 0)
            sizes.push_back(wxBitmap(image.Scale(width / part, height / part, wxIMAGE_QUALITY_HIGH)));
    const wxSize shown(static_cast<int>(std::lround(width / divisor)), static_cast<int>(std::lround(height / divisor)));
    control->SetSize(control->FromDIP(shown));
    control->SetBitmap(wxBitmapBundle::FromBitmaps(sizes));
}
