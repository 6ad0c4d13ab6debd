#pragma once
// Operation dialogs laid out in XRC files of the application's "img" folder.

#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

// Loads the named dialog into `dialog` (no parent window unless given), reading
// the file once when the resource is not known yet. False, logged, when it
// cannot be loaded.
bool LoadXrcDialog(wxDialog* dialog, const char* resourceName, const char* fileName, wxWindow* parent = nullptr);

template <class T>
T* FindXrcControl(wxWindow* dialog, const char* name)
{
    return XRCCTRL(*dialog, name, T);
}
