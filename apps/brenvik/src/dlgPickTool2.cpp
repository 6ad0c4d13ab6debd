/*
 * Lists the document's tool library in a modal dialog where the user adds, deletes, copies or
 * edits tools and picks one. The library holds the data and the list is only a picture of it: row
 * i shows tool i, so a selected row serves directly as a library index. After a change to the
 * library the handlers call FillList to rebuild the whole list. The choice leaves through
 * chosenIndex, with -1 for none, and InstallToolPickerDialog registers the function that opens the
 * dialog.
 */
#include "dlgPickTool2.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "Brenvik.h"
#include "EditToolDialog.h"
#include "ToolPicker.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/dimension.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"
#include "dlgEditTool.h"
#include "gui/TypedNumber.h"

namespace {

enum { ID_TOOL_LIST = wxID_HIGHEST + 1, ID_ADD, ID_DELETE, ID_COPY, ID_EDIT };
// What the dialog's own ending hands to ShowModal; callers read the chosen index.
constexpr int kEndCode = 1;
constexpr int kColumnWidth = 95;
// The space a list header keeps beside its text, both sides together.
constexpr int kHeadingMargins = 20;
constexpr int kEditToolId = 10091;

// In the user's decimal convention, as the editors' fields show the same values.
wxString LengthText(int unit, double value)
{
    return wxString(InUserDecimals(Dimension(unit, value).ToWString(3, true)));
}

}  // namespace

wxBEGIN_EVENT_TABLE(CdlgPickTool2, wxDialog)
    EVT_BUTTON(wxID_OK, CdlgPickTool2::OnDone)
    EVT_BUTTON(ID_ADD, CdlgPickTool2::OnAdd)
    EVT_BUTTON(ID_DELETE, CdlgPickTool2::OnDelete)
    EVT_BUTTON(ID_COPY, CdlgPickTool2::OnCopy)
    EVT_BUTTON(ID_EDIT, CdlgPickTool2::OnEdit)
    EVT_LIST_ITEM_ACTIVATED(ID_TOOL_LIST, CdlgPickTool2::OnItemActivated)
wxEND_EVENT_TABLE()

CdlgPickTool2::CdlgPickTool2() = default;

CdlgPickTool2::CdlgPickTool2(wxWindow* parent, int initialIndex)
    : wxDialog(parent, wxID_ANY, _("Select Tool"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    list = new wxListCtrl(this, ID_TOOL_LIST, wxDefaultPosition, FromDIP(wxSize(600, 250)),
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    row->Add(list, 0, wxALIGN_CENTER | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (auto [id, label] : {std::pair{ID_ADD, "Add"}, {ID_DELETE, "Delete"}, {ID_COPY, "Copy"}, {ID_EDIT, "Edit"}})
        buttons->Add(new wxButton(this, id, wxGetTranslation(label)), 0, wxALIGN_CENTER | wxALL, 5);
    row->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    main->Add(row, 0, wxALIGN_CENTER | wxALL, 5);
    main->Add(new wxButton(this, wxID_OK, _("Done")), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(main);
    Centre(wxBOTH);
    // Must be set before FillList, which selects this row or resets it to -1 if the library has no
    // such index.
    chosenIndex = initialIndex;
    FillList();
}

CdlgPickTool2::~CdlgPickTool2() = default;

CToolLibrary& CdlgPickTool2::Library() const { return GetController().GetDoc()->GetToolLibrary(); }

void CdlgPickTool2::FillList()
{
    // ClearAll drops the columns along with the rows, which is why both are built again on each
    // call.
    list->ClearAll();
    const char* headings[] = {"Tool Number", "Tool Type", "Diameter", "Corner Radius", "Flute Length", "Taper Angle"};
    for (int column = 0; column < 6; ++column) {
        // Wide enough for the heading as the header draws it, margins and all,
        // so no heading (or its translation) is cut short.
        const wxString heading = wxGetTranslation(headings[column]);
        // At 100% scaling a heading 60 pixels wide gets max(95, 60 + 20) = 95, one of 110 pixels
        // gets 130.
        const int width = std::max(FromDIP(kColumnWidth), list->GetTextExtent(heading).x + FromDIP(kHeadingMargins));
        list->InsertColumn(column, heading, wxLIST_FORMAT_LEFT, width);
    }
    const CToolLibrary& library = Library();
    for (int i = 0; i < library.GetCount(); ++i) {
        const CTool& tool = *library.GetTool(i);
        // Each tool is shown in its own unit, so inch and millimetre tools can stand in one list.
        const int unit = tool.GetUnits();
        list->InsertItem(i, wxString::Format("%ld", static_cast<long>(tool.GetToolNumber())));
        list->SetItem(i, 1, wxString(tool.GetTypeName()));
        list->SetItem(i, 2, LengthText(unit, tool.GetDiameter()));
        // From here on a cell stays blank when its value does not apply: a corner radius needs a
        // bull mill and must not be 0, flute length and taper must be above 0.
        if (tool.IsBull() && tool.GetCornerRadius() != 0)
            list->SetItem(i, 3, LengthText(unit, tool.GetCornerRadius()));
        if (tool.GetFluteLength() > 0)
            list->SetItem(i, 4, LengthText(unit, tool.GetFluteLength()));
        if (tool.GetTaperAngle() > 0)
            list->SetItem(i, 5, InUserDecimals(wxString::Format("%2.1f", tool.GetTaperAngle()).ToStdWstring()));
    }
    if (library.IsValidIndex(chosenIndex))
        SelectRow(chosenIndex);
    else
        chosenIndex = -1;
}

// The state mask confines the change to the selection, leaving the focus alone. A row that does
// not exist, such as -1, simply clears the selection.
void CdlgPickTool2::SelectRow(int row)
{
    for (int i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

// The search starts before the first row, and the result is -1 when nothing is selected.
int CdlgPickTool2::GetSelectedRow() const
{
    return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CdlgPickTool2::OnDone(wxCommandEvent&)
{
    // With no row selected this stores -1, so Done can also mean that no tool was picked.
    chosenIndex = GetSelectedRow();
    EndModal(kEndCode);
}

void CdlgPickTool2::OnItemActivated(wxListEvent& event)
{
    if (event.GetIndex() >= 0) {
        chosenIndex = static_cast<int>(event.GetIndex());
        EndModal(kEndCode);
    }
    event.Skip();
}

void CdlgPickTool2::SelectLastRow()
{
    if (list->GetItemCount() > 0)
        SelectRow(list->GetItemCount() - 1);
}

void CdlgPickTool2::AddToLibrary(const std::shared_ptr<CTool>& tool)
{
    // RefusalOf returns a reason only for a tool the library may not take; the user then sees it
    // and the library is left as it was.
    if (const std::optional<std::wstring> why = CToolLibrary::RefusalOf(*tool)) {
        GetPlatform()->Error(wxGetTranslation("The tool was not added to the library:").ToStdWstring() + L" " + *why);
        return;
    }
    Library().AddTool(tool);
}

void CdlgPickTool2::OnAdd(wxCommandEvent&)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(GetController().GetDoc()->GetUnits());
    if (!EditToolDialog::EditTool(tool, this))
        return;
    AddToLibrary(tool);
    FillList();
    SelectLastRow();
    Library().Save();
}

void CdlgPickTool2::OnDelete(wxCommandEvent&)
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    Library().Remove(row);
    FillList();
    Library().Save();
}

void CdlgPickTool2::OnEdit(wxCommandEvent&)
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    // The library's own tool goes to the editor, so a confirmed edit needs no adding afterwards.
    if (!EditToolDialog::EditTool(Library().GetTool(row), this))
        return;
    FillList();
    SelectRow(row);
    Library().Save();
}

void CdlgPickTool2::OnCopy(wxCommandEvent&)
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    // The editor works on a separate object, so cancelling drops the copy and leaves the selected
    // tool alone.
    auto copy = std::make_shared<CTool>();
    *copy = *Library().GetTool(row);
    CdlgEditTool editor(this, kEditToolId, _("Edit Tool"), wxDefaultPosition, wxSize(400, 300),
                        wxDEFAULT_DIALOG_STYLE);
    if (!editor.Edit(copy, false))
        return;
    AddToLibrary(copy);
    FillList();
    SelectLastRow();
}

void InstallToolPickerDialog()
{
    SetToolPickerDialog([](wxWindow* parent, int initialRow) {
        CdlgPickTool2 dialog(parent, initialRow);
        // The return code is ignored: closing the window without Done leaves chosenIndex as it
        // stood, and that is what the caller gets.
        dialog.ShowModal();
        return dialog.GetChosenIndex();
    });
}
