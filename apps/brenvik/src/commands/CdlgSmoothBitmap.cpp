/*
 * Lets the user set a smoothing level with a slider and plugs that dialog into the relief
 * library's hooks. The level travels through a validator: SetLevel stores it, ShowModal loads it
 * into the slider, OK stores the slider's position back and GetLevel returns it. The number beside
 * the slider is refreshed separately, from update events, so it follows the slider while the
 * dialog is open.
 */
#include "commands/CdlgSmoothBitmap.h"

#include <fmt/format.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "MainFrameWindow.h"
#include "brenvik/ReliefUi.h"

wxIMPLEMENT_DYNAMIC_CLASS(CdlgSmoothBitmap, wxDialog);

CdlgSmoothBitmap::CdlgSmoothBitmap(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CdlgSmoothBitmap::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    levelSlider = nullptr;
    levelLabel = nullptr;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, wxWindow::FromDIP(size, parent), style, "dialog");
    CreateControls();
    // Fits the dialog to its contents, which replaces the size passed to Create, and makes that
    // the minimum. Centring comes afterwards because it depends on the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CdlgSmoothBitmap::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Smoothness Level")), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(10));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    levelSlider = new wxSlider(this, ID_SLIDER, 50, 1, 100, wxDefaultPosition, wxSize(FromDIP(150), -1),
                               wxSL_HORIZONTAL, wxDefaultValidator, "slider");
    row->Add(levelSlider, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));
    // Three digits wide from the start, so the row does not jump while the slider moves.
    levelLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("000"), wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE);
    row->Add(levelLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    buttons->Add(new wxButton(this, wxID_OK, wxGetTranslation("&OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                 FromDIP(5));
    buttons->Add(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));

    // The validator points at the level member, so the slider's initial 50 gives way to the stored
    // level when the dialog opens. SetLevel must therefore be called before ShowModal. Cancelling
    // leaves level as it was.
    levelSlider->SetValidator(wxGenericValidator(&level));
    // Both static texts carry wxID_STATIC, so either can trigger the handler; it reads only the
    // slider, so the sender does not matter.
    Bind(wxEVT_UPDATE_UI, &CdlgSmoothBitmap::OnUpdateUI, this, wxID_STATIC);
}

void CdlgSmoothBitmap::OnUpdateUI(wxUpdateUIEvent&)
{
    if (!levelSlider || !levelLabel)
        return;
    const wxString text = wxString::FromUTF8(fmt::format("{}", levelSlider->GetValue()));
    // Update events keep arriving in idle time; setting the label only when the text differs
    // avoids needless repainting.
    if (levelLabel->GetLabel() != text)
        levelLabel->SetLabel(text);
}

void InstallSmoothLevelEditor()
{
    // Starts from the hooks already installed, so replacing one keeps the others.
    ReliefUi ui = GetReliefUi();
    ui.editSmoothLevel = [](const std::wstring& title, int& level) {
        CdlgSmoothBitmap dialog(GetMainFrameWindow(), CdlgSmoothBitmap::ID_DIALOG, title, wxDefaultPosition,
                                wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
        dialog.SetLevel(level);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        // Written only after OK; on cancel the caller's level stays unchanged.
        level = dialog.GetLevel();
        return true;
    };
    SetReliefUi(std::move(ui));
}
