/*
 * Decodes the PNG linked into the program anew on each call; the toolkit's PNG handler must be
 * registered first, and a failed decode gives an empty icon.
 */
#include "AppIcon.h"

#include <cstddef>

#include <wx/bitmap.h>
#include <wx/mstream.h>

extern const unsigned char kAppIconPng[];
extern const std::size_t kAppIconPng_size;

wxImage AppIconImage()
{
    wxMemoryInputStream stream(kAppIconPng, kAppIconPng_size);
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

wxIcon AppIcon()
{
    wxIcon icon;
    const wxImage image = AppIconImage();
    if (image.IsOk())
        icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}
