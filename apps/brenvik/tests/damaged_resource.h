#pragma once
// A staged dialog resource swapped, while this lives, for a copy in which one
// control goes by another name, as a resource from an older or damaged install
// would; the staged file is loaded again afterwards.

#include <string>

#include <wx/string.h>

#include "temp_dir.h"

class DamagedResource {
public:
    DamagedResource(const std::string& fileName, const std::string& controlName);
    ~DamagedResource();
    DamagedResource(const DamagedResource&) = delete;
    DamagedResource& operator=(const DamagedResource&) = delete;

    // False when the control was not in the file or the copy did not load.
    bool loaded = false;

private:
    wxString staged;
    TempDir folder;
    std::string copy;
};
