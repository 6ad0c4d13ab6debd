/*
 * Asks which kind of region to draw and lets the job's regions be deleted or cleared meanwhile.
 * One table, kKinds, drives the buttons, their pictures and the modal result: OnKindButton looks
 * up the clicked id and ends the dialog with that row's code. Deletion takes a longer path, from a
 * right click through a popup menu to a posted EVT_DELETE_REGION, which RunRegionTypeDialog turns
 * into a call on the owner's actions. After each change the list is rebuilt from the owner's
 * labels, so that row numbers and regions keep matching.
 */
#include "dlgSelectRegionType.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "AppFolders.h"
#include "MainFrame.h"
#include "gui/EscapeCloses.h"
#include "gui/PopupMenus.h"

wxDEFINE_EVENT(EVT_DELETE_REGION, wxCommandEvent);

namespace {

// One row per region button, joining what the button shows to what the dialog returns for it.
struct KindButton {
    int id;
    // Handed to EndModal. It must not be 0, which means that no kind was chosen, nor equal
    // kClearAllCode.
    int code;
    const char* name;
    // Untranslated; it goes through wxGetTranslation when the button is made.
    const char* tip;
    const char* image;
};

// The order matters: CreateControls puts rows 0 to 3 in the first group and rows 4 to 7 in the
// second, and kindButtons uses the same indexes.
constexpr KindButton kKinds[8] = {
    {ID_REGION_CENTRE_RECT, 1, "BTN_CENTER_RECT", "Rectangle (Center, Corner)", "region_rect_center_edge.png"},
    {ID_REGION_CORNER_RECT, 2, "button", "Rectangle (Corner, Corner)", "region_rect_edge_edge.png"},
    {ID_REGION_CIRCLE, 3, "button", "Circle (Center, Corner)", "region_circle_center_edge.png"},
    {ID_REGION_POLYGON, 4, "button", "Polygon", "region_polygon.png"},
    {ID_EXCLUDE_CENTRE_RECT, 6, "BTN_EXCLUDE_CENTER_RECT", "Exclude Rectangle (Center, Corner)",
     "exclude_rect_center_edge.png"},
    {ID_EXCLUDE_CORNER_RECT, 7, "button", "Exclude Rectangle (Corner, Corner)", "exclude_rect_edge_edge.png"},
    {ID_EXCLUDE_CIRCLE, 8, "button", "Exclude Circle (Center, Corner)", "exclude_circle_center_edge.png"},
    {ID_EXCLUDE_POLYGON, 9, "button", "Exclude Polygon", "exclude_polygon.png"},
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(dlgSelectRegionType, wxDialog);

wxBEGIN_EVENT_TABLE(dlgSelectRegionType, wxDialog)
    EVT_BUTTON(ID_REGION_CENTRE_RECT, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_REGION_CORNER_RECT, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_REGION_CIRCLE, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_REGION_POLYGON, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_EXCLUDE_CENTRE_RECT, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_EXCLUDE_CORNER_RECT, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_EXCLUDE_CIRCLE, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_EXCLUDE_POLYGON, dlgSelectRegionType::OnKindButton)
    EVT_BUTTON(ID_REGION_CLEAR_ALL, dlgSelectRegionType::OnClearAll)
    EVT_BUTTON(ID_REGION_DONE, dlgSelectRegionType::OnDone)
    EVT_LISTBOX(ID_REGION_LIST, dlgSelectRegionType::OnListSelected)
    EVT_CLOSE(dlgSelectRegionType::OnClose)
wxEND_EVENT_TABLE()

dlgSelectRegionType::dlgSelectRegionType(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgSelectRegionType::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    // Needs the sizer that CreateControls installs, and takes the smallest size from the controls
    // in it.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void dlgSelectRegionType::CreateControls()
{
    const int border = FromDIP(3);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // Makes one titled box with four buttons in a single line, from row first of kKinds onward.
    // With first = 4 it fills kindButtons[4] to kindButtons[7]. The buttons start without a
    // picture and get theirs at the end of CreateControls.
    auto addGroup = [&](const char* title, int first) {
        auto* box = new wxStaticBox(this, wxID_ANY, wxGetTranslation(title));
        auto* boxSizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
        top->Add(boxSizer, 0, wxEXPAND | wxALL, border);
        auto* grid = new wxGridSizer(0, 4, 0, 0);
        boxSizer->Add(grid, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
        for (int i = first; i < first + 4; ++i) {
            const KindButton& kind = kKinds[i];
            kindButtons[i] = new wxBitmapButton(box, kind.id, wxBitmapBundle(), wxDefaultPosition,
                                                FromDIP(wxSize(27, 25)), wxBU_AUTODRAW, wxDefaultValidator,
                                                kind.name);
            kindButtons[i]->SetToolTip(wxGetTranslation(kind.tip));
            grid->Add(kindButtons[i], 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, border);
        }
    };
    addGroup("Add Region to Machine", 0);
    addGroup("Add Keepout Region", 4);
    list = new wxListBox(this, ID_REGION_LIST, wxDefaultPosition, wxSize(-1, FromDIP(123)), 0, nullptr,
                         wxLB_SINGLE);
    top->Add(list, 0, wxEXPAND | wxALL, border);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    clearAll = new wxButton(this, ID_REGION_CLEAR_ALL, wxGetTranslation("Clear All"));
    row->Add(clearAll, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    row->Add(3, 3);
    row->Add(3, 3);
    row->Add(new wxButton(this, ID_REGION_DONE, wxGetTranslation("Done")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             border);
    // Mouse events do not travel up to the parent as command events do, so the handler is bound to
    // the list itself; an entry in the dialog's event table would not see them.
    list->Bind(wxEVT_RIGHT_DOWN, &dlgSelectRegionType::OnListRightDown, this);
    // Escape, like the close box, ends the question as Done does: no region type.
    MakeEscapeClose(this);
    // A missing picture leaves its button with only its tool tip.
    for (int i = 0; i < 8; ++i) {
        const wxImage image = LoadImage(kKinds[i].image);
        if (image.IsOk())
            kindButtons[i]->SetBitmap(wxBitmap(image));
    }
}

void dlgSelectRegionType::FillList(const std::vector<std::wstring>& labels)
{
    // Rows are appended in the order of the labels, so a row number is also an index into them.
    list->Clear();
    for (const std::wstring& label : labels)
        list->Append(label);
}

void dlgSelectRegionType::OnKindButton(wxCommandEvent& event)
{
    // The ids in the table are all different, so at most one row matches and EndModal runs once.
    for (const KindButton& kind : kKinds)
        if (kind.id == event.GetId())
            EndModal(kind.code);
}

void dlgSelectRegionType::OnClearAll(wxCommandEvent&) { EndModal(kClearAllCode); }

void dlgSelectRegionType::OnDone(wxCommandEvent&) { EndModal(0); }

void dlgSelectRegionType::OnClose(wxCloseEvent&) { EndModal(0); }

// Selecting a region changes nothing here; Skip lets the normal handling go on.
void dlgSelectRegionType::OnListSelected(wxCommandEvent& event) { event.Skip(); }

void dlgSelectRegionType::OnListRightDown(wxMouseEvent& event)
{
    // The handler is bound to the list, so the position is already in the coordinates HitTest
    // expects. The row comes from the pointer and not from the selection: a right click can delete
    // an entry that is not highlighted.
    const int item = list->HitTest(event.GetPosition());
    if (item == wxNOT_FOUND) {
        event.Skip();
        return;
    }
    wxMenu menu;
    // This id has the same value as ID_EXCLUDE_CENTRE_RECT. They do not collide because a menu
    // item sends wxEVT_MENU, while the event table listens for that button's wxEVT_BUTTON.
    menu.Append(ID_REGION_DELETE_ITEM, wxGetTranslation("Delete"), wxEmptyString);
    // The row is captured by value, since the handler runs after the hit test and must still name
    // the entry that was clicked.
    menu.Bind(wxEVT_MENU, [this, item](wxCommandEvent&) {
        wxCommandEvent remove(EVT_DELETE_REGION, 0);
        remove.SetInt(item);
        // Handled from the queue, once the menu has closed.
        wxPostEvent(this, remove);
    });
    ShowPopupMenu(*list, menu);
    event.Skip();
}

int RunRegionTypeDialog(RegionTypeActions& actions)
{
    auto* dialog = new dlgSelectRegionType(GetMainFrame(), ID_SELECT_REGION_TYPE,
                                           wxGetTranslation("Select Region Type"), wxDefaultPosition,
                                           wxSize(267, 185), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    // Copies: a posted deletion may still be handled after this function returns.
    dialog->FindWindow(ID_REGION_CLEAR_ALL)->Bind(wxEVT_BUTTON, [dialog, actions](wxCommandEvent&) {
        actions.clearAll();
        // The dialog stays open after clearing, so the list has to be read again to show what is
        // left.
        dialog->FillList(actions.labels());
    });
    dialog->Bind(EVT_DELETE_REGION, [dialog, actions](wxCommandEvent& event) {
        actions.deleteRegion(event.GetInt());
        // Rows after the deleted one move up, so the list is refilled at once: after deleting row
        // 2, the former row 3 is row 2, and a later deletion must send that number.
        dialog->FillList(actions.labels());
    });
    dialog->FillList(actions.labels());
    // Gives 1 to 4 or 6 to 9 for a kind and 0 for Done, Escape or the close box. Clearing does not
    // end the dialog here, as its button is bound above.
    const int code = dialog->ShowModal();
    dialog->Destroy();
    return code;
}
