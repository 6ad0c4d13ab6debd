/*
 * Lists holes in a modeless window and lets the user switch them on and off by activating a row or
 * from a right-click menu. Both ways end in the same methods, which change the flags in `holes`,
 * repaint the affected rows and raise `changed`; the handlers then clear the highlight and refresh
 * the count. Rows and `holes` share their indexes from ShowModal on, so the vector must keep its
 * length and order while the window is up. Closing only hides the window and sets `ended`, which
 * leaves the results readable.
 */
#include "commands/dlgHoles.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "PrintfTranslation.h"
#include "commands/HoleListLogic.h"
#include "gui/PopupMenus.h"
#include "../TrText.h"

namespace {

constexpr const char* kCountText = "%ld of %ld Holes Selected";

}  // namespace

wxColour HoleRowColour(bool enabled) { return enabled ? wxColour(128, 255, 128) : wxColour(255, 128, 128); }

wxIMPLEMENT_DYNAMIC_CLASS(dlgHoles, wxDialog);

wxBEGIN_EVENT_TABLE(dlgHoles, wxDialog)
    EVT_LIST_ITEM_SELECTED(dlgHoles::kListId, dlgHoles::OnItemSelected)
    EVT_LIST_ITEM_ACTIVATED(dlgHoles::kListId, dlgHoles::OnItemActivated)
    EVT_LIST_ITEM_RIGHT_CLICK(dlgHoles::kListId, dlgHoles::OnItemRightClick)
    EVT_BUTTON(wxID_OK, dlgHoles::OnOK)
    EVT_BUTTON(wxID_CANCEL, dlgHoles::OnCancel)
    EVT_CLOSE(dlgHoles::OnClose)
wxEND_EVENT_TABLE()

dlgHoles::dlgHoles() { Init(); }

dlgHoles::dlgHoles(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

dlgHoles::~dlgHoles() = default;

void dlgHoles::Init()
{
    listCtrl = nullptr;
    countLabel = nullptr;
}

bool dlgHoles::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, parent ? parent->FromDIP(size) : size, style, "dialog");
    CreateControls();
    if (GetSizer()) {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    return true;
}

void dlgHoles::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);

    listCtrl = new wxListCtrl(this, kListId, wxDefaultPosition, FromDIP(wxSize(430, 300)),
                              wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    column->Add(listCtrl, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));

    // The placeholder text is replaced by UpdateCount when ShowModal runs. Without auto-resizing
    // the label keeps the width the sizer gave it, so a new text stays centred.
    countLabel = new wxStaticText(this, wxID_STATIC, TrWx("Static text"), wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
    countLabel->SetForegroundColour(wxColour(255, 0, 0));
    column->Add(countLabel, 0, wxGROW | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
    buttons->Add(new wxButton(this, wxID_OK, TrWx("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));
    buttons->Add(new wxButton(this, wxID_CANCEL, TrWx("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(5));
}

int dlgHoles::ShowModal()
{
    // Removes the columns as well as the rows, so that a repeated call does not add them twice.
    listCtrl->ClearAll();
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"Enabled", 50}, {"Diameter", 80}, {"Location (X,Y)", 130}, {"Depth", 80}, {"Type", 68}};
    for (int c = 0; c < 5; ++c)
        listCtrl->InsertColumn(c, TrWx(columns[c].heading), wxLIST_FORMAT_LEFT);
    for (int c = 0; c < 5; ++c)
        listCtrl->SetColumnWidth(c, FromDIP(columns[c].width));

    for (std::size_t i = 0; i < holes.size(); ++i) {
        const HoleRowTexts texts = HoleRowTextsFor(holes[i], topZ, displayMM);
        // Rows go in by index and the list does not sort, so row i stands for holes[i];
        // ShowRowState and the event handlers rely on that.
        const long row = listCtrl->InsertItem(static_cast<long>(i), wxString::FromUTF8(texts.enabled));
        listCtrl->SetItem(row, 1, wxString::FromUTF8(texts.diameter));
        listCtrl->SetItem(row, 2, wxString::FromUTF8(texts.location));
        listCtrl->SetItem(row, 3, wxString::FromUTF8(texts.depth));
        listCtrl->SetItem(row, 4, *texts.type ? TrWx(texts.type) : wxString());
        listCtrl->SetItemData(row, static_cast<long>(i));
        listCtrl->SetItemBackgroundColour(row, HoleRowColour(holes[i].enabled));
    }
    UpdateCount();
    // Both are reset before the window appears, since a caller waiting on IsEnded would otherwise
    // see the end of the previous showing. `changed` keeps its value, as this class only ever
    // raises it.
    selectedIndex = -1;
    ended = false;
    return Show(true) ? 1 : 0;
}

void dlgHoles::ShowRowState(int row)
{
    // The row bound also covers the access to `holes`, because the list was filled with one row
    // for each hole.
    if (!listCtrl || row < 0 || row >= listCtrl->GetItemCount())
        return;
    const bool on = holes[static_cast<std::size_t>(row)].enabled;
    listCtrl->SetItemBackgroundColour(row, HoleRowColour(on));
    listCtrl->SetItem(row, 0, on ? "X" : "");
}

// An index of -1 stands for all holes, as the menu uses it. SetHolesEnabled returns the rows to
// repaint. The count label is not touched, so the caller has to run UpdateCount afterwards.
void dlgHoles::EnableHoles(int index)
{
    for (int row : SetHolesEnabled(holes, index, true))
        ShowRowState(row);
    changed = true;
}

void dlgHoles::DisableHoles(int index)
{
    for (int row : SetHolesEnabled(holes, index, false))
        ShowRowState(row);
    changed = true;
}

void dlgHoles::EnableDiameter(double diameter)
{
    for (int row : SetDiameterEnabled(holes, diameter, diameterTolerance, true))
        ShowRowState(row);
    changed = true;
}

void dlgHoles::DisableDiameter(double diameter)
{
    for (int row : SetDiameterEnabled(holes, diameter, diameterTolerance, false))
        ShowRowState(row);
    changed = true;
}

void dlgHoles::ClearSelection()
{
    // State 0 under the selected mask removes the highlight only; the enabled flags stay as they
    // are.
    for (long row = 0; listCtrl && row < listCtrl->GetItemCount(); ++row)
        listCtrl->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    selectedIndex = -1;
    changed = true;
}

int dlgHoles::CountEnabled() const { return CountEnabledHoles(holes); }

void dlgHoles::UpdateCount()
{
    if (!countLabel)
        return;
    const wxString english = wxString::FromUTF8(kCountText);
    // "Selected" counts the enabled holes, not the highlighted row: with 3 of 5 enabled the
    // English text is "3 of 5 Holes Selected". The casts to long match the two %ld.
    const std::wstring text = FillCountText(TranslatePrintf(kCountText).ToStdWstring(), english.ToStdWstring(),
                                            static_cast<long>(CountEnabled()), static_cast<long>(holes.size()));
    countLabel->SetLabel(text);
}

void dlgHoles::OnItemSelected(wxListEvent& event)
{
    selectedIndex = static_cast<int>(event.GetIndex());
    changed = true;
}

void dlgHoles::OnItemActivated(wxListEvent& event)
{
    const int row = static_cast<int>(event.GetIndex());
    if (row < 0 || static_cast<std::size_t>(row) >= holes.size())
        return;
    selectedIndex = row;
    clickedDiameter = holes[static_cast<std::size_t>(row)].diameter;
    if (holes[static_cast<std::size_t>(row)].enabled)
        DisableHoles(row);
    else
        EnableHoles(row);
    ClearSelection();
    UpdateCount();
}

void dlgHoles::OnItemRightClick(wxListEvent& event)
{
    const int row = static_cast<int>(event.GetIndex());
    if (row < 0 || static_cast<std::size_t>(row) >= holes.size())
        return;
    // Built anew for each click, because the entries depend on how many holes are enabled at that
    // moment.
    menu = std::make_shared<wxMenu>();
    for (const HoleMenuEntry& entry : HoleMenuEntries(CountEnabled(), static_cast<int>(holes.size()))) {
        menu->Append(entry.id, TrWx(entry.label));
        // The id is captured by value, since `entry` is gone by the time the user picks an item.
        menu->Bind(wxEVT_MENU, [this, id = entry.id](wxCommandEvent&) { OnMenu(id); }, entry.id);
    }
    // Set before the menu opens, because OnMenu takes its row and diameter from these members.
    selectedIndex = row;
    changed = true;
    clickedDiameter = holes[static_cast<std::size_t>(row)].diameter;
    // The menu is held in a shared pointer that a handler may replace.
    const std::shared_ptr<wxMenu> shown = menu;
    ShowPopupMenu(*listCtrl, *shown);
}

void dlgHoles::OnMenu(int id)
{
    switch (id) {
    case kHoleMenuEnableAll:
        EnableHoles(-1);
        break;
    case kHoleMenuDisableAll:
        DisableHoles(-1);
        break;
    case kHoleMenuEnable:
        if (selectedIndex >= 0)
            EnableHoles(selectedIndex);
        break;
    case kHoleMenuDisable:
        if (selectedIndex >= 0)
            DisableHoles(selectedIndex);
        break;
    case kHoleMenuEnableDiameter:
        EnableDiameter(clickedDiameter);
        break;
    case kHoleMenuDisableDiameter:
        DisableDiameter(clickedDiameter);
        break;
    default:
        return;
    }
    ClearSelection();
    UpdateCount();
}

void dlgHoles::OnOK(wxCommandEvent&)
{
    // The code is stored before `ended` is raised, so it is in place for a caller waiting on
    // IsEnded. Hiding is enough, since no modal loop has to be ended.
    SetReturnCode(wxID_OK);
    ended = true;
    Hide();
}

// As the toolkit ends a modeless dialog: hidden, the return code left as it was.
void dlgHoles::OnCancel(wxCommandEvent&)
{
    ended = true;
    Hide();
}

void dlgHoles::OnClose(wxCloseEvent&)
{
    // The event is neither skipped nor answered with Destroy, so the window object lives on and
    // its owner can still read `holes`.
    ended = true;
    Hide();
}
