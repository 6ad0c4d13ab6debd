#pragma once
// Translated texts that are printf-style formats. A catalog in the user's folder
// may carry a translation whose conversions differ from the English text's
// ("%s" for "%ld"); formatting with it would read the wrong arguments.

#include <wx/string.h>

// The translation when its conversions are the English text's, in the same
// order; the English text otherwise.
wxString TranslatePrintf(const char* english);
