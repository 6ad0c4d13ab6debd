#pragma once
// A list of post-processor names from which the user picks the one that best
// represents their machine; the current pick is shown under the list. Made by
// class name through the toolkit's registry.

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxListBox;
class wxStaticBox;
class wxStaticText;

class dlgSelectPostProcessor : public wxDialog {
public:
    static constexpr int kListId = 10207;

    // For the class registry: no window and no controls until Create.
    dlgSelectPostProcessor();
    dlgSelectPostProcessor(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    void SetPostNames(std::vector<std::wstring> names);
    int GetSelection() const;
    // Selects the entry and shows it as the current pick at once.
    void SetSelection(int index);
    void OnListSelected(wxCommandEvent& event);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    wxListBox* listBox = nullptr;
    wxStaticBox* groupBox = nullptr;
    wxStaticText* selectionText = nullptr;
    std::vector<std::wstring> postNames;

private:
    wxDECLARE_DYNAMIC_CLASS(dlgSelectPostProcessor);
    wxDECLARE_EVENT_TABLE();
};
