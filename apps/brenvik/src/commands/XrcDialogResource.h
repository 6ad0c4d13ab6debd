#pragma once
// Dialogs laid out in XRC files of the application's "img" folder.

#include <string>

#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

// Loads the named dialog into `dialog` (no parent window unless given), reading
// the file once when the resource is not known yet. False, logged, when it
// cannot be loaded; the dialog then has no window and no control.
bool LoadXrcDialog(wxDialog* dialog, const char* resourceName, const char* fileName, wxWindow* parent = nullptr);

// The words for a dialog that could not be loaded, for the user: the resource,
// the file and the folder it was looked for in, and whether the folder or the
// file is missing or the file does not hold the resource.
std::wstring XrcLoadProblem(const char* resourceName, const char* fileName);

template <class T>
T* FindXrcControl(wxWindow* dialog, const char* name)
{
    return XRCCTRL(*dialog, name, T);
}
