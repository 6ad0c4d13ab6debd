#pragma once
// The window icon, a PNG compiled into the program.

#include <wx/icon.h>
#include <wx/image.h>

wxImage AppIconImage();
wxIcon AppIcon();
