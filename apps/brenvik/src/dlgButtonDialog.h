#pragma once
// A message above a centred row of buttons whose labels the caller chooses.
// Each AddButton hands out the new button's id; the dialog's result (the
// modal result, or the return code of a modeless one) is the id of the button
// that ended or hid it. The dialog knows nothing of what its buttons mean.
// GUI thread only.

#include <functional>
#include <string>

#include <wx/dialog.h>

class wxBoxSizer;
class wxStaticText;

class dlgButtonDialog : public wxDialog {
public:
    static constexpr long kDefaultStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;
    static constexpr wxWindowID kDefaultId = 10052;

    // Parented to the active window (none when no window is active), id 10052,
    // caption "Generic Dialog".
    dlgButtonDialog();
    // The size is in device-independent pixels.
    dlgButtonDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(400, 300), long style = kDefaultStyle);

    // Labels, title and message are shown as given: callers translate them.
    // The id never collides with the toolkit's own (4999 to 5999).
    int AddButton(const wxString& label);
    int AddButton(const std::string& label);
    int AddButton(const char* label) { return AddButton(std::string(label)); }
    // The callback runs from the event loop after each click, once the dialog
    // has already ended or hidden.
    int AddButton(const wxString& label, std::function<void()> callback);
    void SetText(const wxString& title, const wxString& message);
    void SetText(const std::string& title, const std::string& message);
    void SetText(const char* title, const char* message) { SetText(std::string(title), std::string(message)); }
    void SetMessage(const wxString& message);
    // Without the close box the user can end the dialog only through its buttons.
    void EnableCloseBox(bool enable);

    int ShowModal() override { return wxDialog::ShowModal(); }
    bool Show(bool show = true) override { return wxDialog::Show(show); }

    void OnButton(wxCommandEvent& event);

private:
    void Build(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();
    void ShowMessage(const wxString& message);
    // Makes the dialog exactly as large as its contents need.
    void Refit();

    wxBoxSizer* mainSizer = nullptr;
    wxStaticText* message = nullptr;
    wxBoxSizer* buttonRow = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgButtonDialog);
    wxDECLARE_EVENT_TABLE();
};
