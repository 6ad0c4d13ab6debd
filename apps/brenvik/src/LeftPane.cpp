/*
 * Builds the job panel's rows, buttons and operation list, and turns clicks into named commands
 * for the controller. The two update methods pull fresh texts and operations from the document and
 * write them into the existing controls. List rows are numbered straight through the setups in
 * order, and the activate, check, right-click and drag handlers pass that number back to reach an
 * operation. A drag is spread over three handlers that share dragSourceRow, where -1 means that
 * none is in progress.
 */
#include "LeftPane.h"

#include <spdlog/spdlog.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include "Brenvik.h"
#include "JobPanelTexts.h"
#include "MainFrame.h"
#include "ToolpathRows.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "gui/PopupMenus.h"
#include "TrText.h"

namespace {

// Handlers are bound to the controls themselves, so no event is routed by these ids. AddRow does
// read one, ID_MARGIN_LINK, to choose a sizer flag.
enum {
    ID_LOAD = 10001,
    ID_SETUP = 10002,
    ID_HELP = 10003,
    ID_AREA_LINK = 10004,
    ID_ROTATE_SCALE_LINK = 10005,
    ID_MATERIAL_LINK = 10006,
    ID_STOCK_LINK = 10007,
    ID_PROGRAM_ZERO_LINK = 10008,
    ID_MAX_DEPTH_LINK = 10009,
    ID_JOB_TYPE_LINK = 10010,
    ID_TOLERANCE_LINK = 10011,
    ID_MARGIN_LINK = 10012,
    ID_REGIONS_LINK = 10013,
    ID_SUPPORTS_LINK = 10014,
    ID_BOTTOM_ZERO_LINK = 10015,
    ID_CALCULATE = 10016,
    ID_CLEAR_ALL = 10017,
    ID_TOOLPATH_LIST = 10018,
};

// A missing document or job gives an empty list, so callers can loop or look up a row without a
// null test of their own.
SetupList SetupsOf(CBrenvikDoc* doc)
{
    if (!doc || !doc->GetJob())
        return {};
    return doc->GetJob()->GetSetups();
}

json_value UuidArgument(const std::string& uuid)
{
    json_value args = json_value::Object();
    args["UUID"].SetString(uuid);
    return args;
}

void AddSectionTitle(wxWindow* parent, wxSizer* sizer, const char* text)
{
    auto* title = new wxStaticText(parent, wxID_STATIC, TrWx(text));
    // The family stands in for Tahoma, which Linux desktops lack.
    title->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false));
    sizer->Add(title, 0, wxALL, 3);
}

}  // namespace

LeftPane::LeftPane(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                   long style)
{
    // Init has to come first: AddRow reads jobSetupGrid while the Part Setup rows are made, before
    // that grid exists. BindHandlers has to follow Create because it dereferences the controls.
    Init();
    Create(parent, id, caption, pos, size, style);
    BindHandlers();
    EnableScrolling(false, true);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_ALWAYS);
    // The minimum size is known once the sizer holds all the controls, so this cannot move above
    // Create.
    SetVirtualSize(mainSizer->GetMinSize());
    SetScrollRate(1, 1);
}

void LeftPane::Init()
{
    mainSizer = nullptr;
    loadButton = setupButton = helpButton = nullptr;
    partSetupGrid = jobSetupGrid = nullptr;
    rotateScaleLink = materialLink = stockLink = programZeroLink = maxDepthLink = regionsLink = nullptr;
    supportsLabel = jobTypeLabel = areaLabel = marginLabel = bottomZeroLabel = nullptr;
    bottomZeroLink = supportsLink = jobTypeLink = toleranceLink = areaLink = marginLink = nullptr;
    toolpathList = nullptr;
    calculateButton = clearAllButton = nullptr;
    dragSourceRow = -1;
    dragCursor = -1;
}

bool LeftPane::Create(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& pos, const wxSize& size,
                      long style)
{
    wxScrolledWindow::Create(parent, id, pos, size, style, "panel");
    // The controls take this window as their parent, so the base window must be created before
    // them.
    CreateControls();
    CentreOnParent();
    return true;
}

// Makes one label and link pair in a two-column grid and files both under the untranslated label,
// so GetLink and GetRowLabel work the same in each language. Pass null for labelOut when the label
// itself need not be reached later.
wxGenericHyperlinkCtrl* LeftPane::AddRow(wxFlexGridSizer* grid, const char* label, int linkId,
                                         wxStaticText** labelOut)
{
    // The margin row keeps its space while hidden, so switching to whole stock does not shift the
    // controls below it. Other rows close up when hidden.
    const int keep = grid == jobSetupGrid && linkId == ID_MARGIN_LINK ? wxRESERVE_SPACE_EVEN_IF_HIDDEN : 0;
    auto* text = new wxStaticText(this, wxID_STATIC, TrWx(label));
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL | keep, 3);
    // wxWidgets expects a label or a URL to be non-empty; "Label" fills that need until
    // UpdateSetupPanel writes the real text.
    auto* link = new wxGenericHyperlinkCtrl(this, linkId, "Label", "", wxDefaultPosition, wxDefaultSize,
                                            wxHL_ALIGN_CENTRE | wxNO_BORDER);
    grid->Add(link, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL | keep, 3);
    if (labelOut)
        *labelOut = text;
    rowLinks.emplace_back(label, link);
    rowLabels.emplace_back(label, text);
    return link;
}

void LeftPane::CreateControls()
{
    mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(5));
    loadButton = new wxButton(this, ID_LOAD, TrWx("Load"));
    setupButton = new wxButton(this, ID_SETUP, TrWx("Setup"));
    helpButton = new wxButton(this, ID_HELP, TrWx("Help"));
    for (wxButton* b : {loadButton, setupButton, helpButton})
        buttons->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));

    mainSizer->Add(3, 5, 0, wxALL, FromDIP(3));
    AddSectionTitle(this, mainSizer, "Part Setup");
    partSetupGrid = new wxFlexGridSizer(2, 0, 0);
    // The second column takes the spare width, which carries the right-aligned links to the
    // panel's edge.
    partSetupGrid->AddGrowableCol(1);
    mainSizer->Add(partSetupGrid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
    rotateScaleLink = AddRow(partSetupGrid, "Rotate / Scale", ID_ROTATE_SCALE_LINK, nullptr);
    materialLink = AddRow(partSetupGrid, "Material", ID_MATERIAL_LINK, nullptr);
    stockLink = AddRow(partSetupGrid, "Stock", ID_STOCK_LINK, nullptr);
    programZeroLink = AddRow(partSetupGrid, "Program Zero", ID_PROGRAM_ZERO_LINK, nullptr);
    bottomZeroLink = AddRow(partSetupGrid, "Bottom Zero", ID_BOTTOM_ZERO_LINK, &bottomZeroLabel);
    maxDepthLink = AddRow(partSetupGrid, "Max Depth", ID_MAX_DEPTH_LINK, nullptr);
    regionsLink = AddRow(partSetupGrid, "Machine Regions", ID_REGIONS_LINK, nullptr);
    supportsLink = AddRow(partSetupGrid, "Supports", ID_SUPPORTS_LINK, &supportsLabel);

    mainSizer->Add(3, 5, 0, wxALL, FromDIP(3));
    AddSectionTitle(this, mainSizer, "Job Setup");
    jobSetupGrid = new wxFlexGridSizer(2, 0, 0);
    jobSetupGrid->AddGrowableCol(1);
    mainSizer->Add(jobSetupGrid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
    jobTypeLink = AddRow(jobSetupGrid, "Job Type", ID_JOB_TYPE_LINK, &jobTypeLabel);
    toleranceLink = AddRow(jobSetupGrid, "Tolerance:", ID_TOLERANCE_LINK, nullptr);
    areaLink = AddRow(jobSetupGrid, "Area to Machine", ID_AREA_LINK, &areaLabel);
    marginLink = AddRow(jobSetupGrid, "Distance Around Geometry", ID_MARGIN_LINK, &marginLabel);

    mainSizer->Add(3, 5, 0, wxALL, FromDIP(3));
    toolpathList = new wxListView(this, ID_TOOLPATH_LIST, wxDefaultPosition, wxSize(-1, FromDIP(80)),
                                  wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    mainSizer->Add(toolpathList, 0, wxEXPAND | wxALL, FromDIP(3));
    calculateButton = new wxButton(this, ID_CALCULATE, "       " + TrWx("Calculate Toolpaths") + "       ");
    // This button and the next keep their space while hidden, so the layout holds still when the
    // list goes from empty to filled.
    mainSizer->Add(calculateButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN,
                   FromDIP(3));
    clearAllButton = new wxButton(this, ID_CLEAR_ALL, TrWx("Clear All Toolpaths"));
    mainSizer->Add(clearAllButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN,
                   FromDIP(3));
}

void LeftPane::RunCommand(const std::string& name) { GetController().RunCommand(name); }

void LeftPane::BindCommandLink(wxGenericHyperlinkCtrl* link, const std::string& command)
{
    // The event is not skipped, so the control's default action of opening its URL in a browser
    // does not follow.
    link->Bind(wxEVT_HYPERLINK, [this, command](wxHyperlinkEvent&) { RunCommand(command); });
}

void LeftPane::ShowCommandMenu(const std::vector<std::pair<const char*, std::string>>& items)
{
    wxMenu menu;
    for (const auto& [label, command] : items) {
        wxMenuItem* item = menu.Append(wxID_ANY, TrWx(label));
        // A C++17 lambda cannot capture a structured binding, hence the ordinary variable;
        // captured by value, it gives each handler its own string.
        const std::string name = command;
        menu.Bind(wxEVT_MENU, [this, name](wxCommandEvent&) { RunCommand(name); }, item->GetId());
    }
    ShowPopupMenu(*this, menu);
}

void LeftPane::BindHandlers()
{
    // Skip passes the event on to the scrolled window's own size handling, which would otherwise
    // not run.
    Bind(wxEVT_SIZE, [](wxSizeEvent& event) { event.Skip(); });
    loadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand("Open"); });
    setupButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowCommandMenu({{"List Tools", "ListTools"}, {"Set Machine", "selectmachine"}});
    });
    helpButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxMenu menu;
        wxMenuItem* item = menu.Append(wxID_ANY, TrWx("Getting Started"));
        menu.Bind(wxEVT_MENU, [](wxCommandEvent& event) {
            // The frame is looked up at the moment of the click, and without one the click does
            // nothing.
            if (CMainFrame* frame = GetMainFrame())
                frame->OnGettingStarted(event);
        }, item->GetId());
        ShowPopupMenu(*this, menu);
    });
    rotateScaleLink->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) {
        ShowCommandMenu({{"Scale Geometry", "ScaleGeometry"}, {"Rotate Geometry", "RotateGeometry"}});
    });
    BindCommandLink(materialLink, "selectmaterial");
    BindCommandLink(stockLink, "definestock2");
    BindCommandLink(programZeroLink, "SetProgramZero3a");
    // Both zero rows run the same command with no argument, so the command is not told which row
    // was clicked.
    BindCommandLink(bottomZeroLink, "SetProgramZero3a");
    BindCommandLink(maxDepthLink, "setmaxdepth");
    BindCommandLink(regionsLink, "DefineBoundary");
    BindCommandLink(supportsLink, "MoveSupports");
    BindCommandLink(jobTypeLink, "SetJobType");
    BindCommandLink(toleranceLink, "settolerance");
    BindCommandLink(areaLink, "SetAreaToMachine");
    BindCommandLink(marginLink, "setmachiningmargin");
    calculateButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand("InspectToolpath"); });
    // Runs without a UUID, whereas the list's right-click menu runs the same command with the UUID
    // of one operation.
    clearAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand("DeleteToolpath"); });

    toolpathList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &LeftPane::OnToolpathActivated, this);
    // Ticking and unticking share a handler because it reads the new state from the list, not from
    // the event type.
    toolpathList->Bind(wxEVT_LIST_ITEM_CHECKED, &LeftPane::OnToolpathChecked, this);
    toolpathList->Bind(wxEVT_LIST_ITEM_UNCHECKED, &LeftPane::OnToolpathChecked, this);
    toolpathList->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &LeftPane::OnToolpathRightClick, this);
    toolpathList->Bind(wxEVT_LIST_BEGIN_DRAG, &LeftPane::OnBeginDrag, this);
    toolpathList->Bind(wxEVT_MOTION, &LeftPane::OnDragMotion, this);
    toolpathList->Bind(wxEVT_LEFT_UP, &LeftPane::OnDragEnd, this);
    // The rows live in an inner window of the list, which gets the mouse.
    for (wxWindow* child : toolpathList->GetChildren()) {
        child->Bind(wxEVT_MOTION, &LeftPane::OnDragMotion, this);
        child->Bind(wxEVT_LEFT_UP, &LeftPane::OnDragEnd, this);
    }
}

// The text must equal the label given to AddRow, punctuation included: "Tolerance:" finds its
// link, "Tolerance" returns null.
wxGenericHyperlinkCtrl* LeftPane::GetLink(const std::string& label) const
{
    for (const auto& [text, link] : rowLinks)
        if (text == label)
            return link;
    return nullptr;
}

wxStaticText* LeftPane::GetRowLabel(const std::string& label) const
{
    for (const auto& [text, control] : rowLabels)
        if (text == label)
            return control;
    return nullptr;
}

void LeftPane::UpdateSetupPanel(CBrenvikDoc& doc)
{
    const SetupRowTexts t = ComputeSetupRowTexts(doc, GetController().GetDisplayMM());
    rotateScaleLink->SetLabelText(t.rotateScale);
    materialLink->SetLabelText(t.material);
    stockLink->SetLabelText(t.stock);
    programZeroLink->SetLabel(t.programZero);
    bottomZeroLink->SetLabel(t.bottomZero);
    // A label and its link are shown or hidden as a pair, so that neither is left alone in its
    // row.
    bottomZeroLabel->Show(t.showBottomZero);
    bottomZeroLink->Show(t.showBottomZero);
    maxDepthLink->SetLabelText(t.maxDepth);
    regionsLink->SetLabelText(t.regions);
    // A hidden link keeps its old text.
    if (t.showSupports)
        supportsLink->SetLabelText(t.supports);
    supportsLabel->Show(t.showSupports);
    supportsLink->Show(t.showSupports);
    jobTypeLink->SetLabelText(t.jobType);
    jobTypeLabel->Show(t.showJobType);
    jobTypeLink->Show(t.showJobType);
    toleranceLink->SetLabelText(t.tolerance);
    areaLink->SetLabel(t.area);
    marginLabel->Show(t.showMargin);
    marginLink->Show(t.showMargin);
    marginLink->SetLabelText(t.margin);
    // Hidden rows give up their space in the grid, so the layout has to come after the Show calls
    // above.
    jobSetupGrid->Layout();
    partSetupGrid->Layout();
    Layout();
    Refresh(true);
}

void LeftPane::UpdateToolpathList(CBrenvikDoc& doc)
{
    // The rebuild may renumber the rows, so a drag begun on the old ones is dropped.
    dragSourceRow = -1;
    // One repaint for the whole rebuild instead of one per row.
    wxWindowUpdateLocker noUpdates(toolpathList);
    // ClearAll removes the column as well as the rows, which is why the column is inserted again
    // each time.
    toolpathList->ClearAll();
    toolpathList->EnableCheckBoxes(true);
    toolpathList->InsertColumn(0, TrWx("Toolpath"), wxLIST_FORMAT_LEFT);
    toolpathList->SetColumnWidth(0, wxLIST_AUTOSIZE);
    bool needsCalculation = false;
    // Runs on across setups: with three operations in the first and two in the second, the second
    // setup's rows are 3 and 4.
    long row = 0;
    for (const auto& setup : SetupsOf(&doc)) {
        for (const auto& op : setup->GetOps()) {
            toolpathList->InsertItem(row, ToolpathRowText(*setup, *op));
            toolpathList->SetItemData(row, row);
            toolpathList->CheckItem(row, op->IsEnabled());
            needsCalculation = needsCalculation || op->NeedsCalculation();
            ++row;
        }
    }
    // Measured again now that the rows are there, since the width set above was taken from an
    // empty list.
    toolpathList->SetColumnWidth(0, wxLIST_AUTOSIZE);
    // After the loops row equals the number of operations, so an empty list hides both buttons.
    calculateButton->Show(row > 0);
    clearAllButton->Show(row > 0);
    // One operation that needs calculating is enough for "Calculate Toolpaths". The caption alone
    // changes; the click runs InspectToolpath either way.
    calculateButton->SetLabel(needsCalculation ? TrWx("Calculate Toolpaths") : TrWx("Show Toolpaths"));
    // The new caption may differ in width, so the button is sized to it before the layout.
    calculateButton->SetSize(calculateButton->GetBestSize());
    Layout();
    Refresh(true);
}

void LeftPane::OnToolpathActivated(wxListEvent& event)
{
    const auto op = FindToolpathByRow(SetupsOf(GetController().GetDoc()), static_cast<int>(event.GetIndex()));
    // The row is looked up in the document as it is now; a row that matches no operation is left
    // to the default handling.
    if (!op) {
        event.Skip();
        return;
    }
    json_value args = UuidArgument(op->GetUUID());
    GetController().RunCommand("EditToolpath", args);
}

void LeftPane::OnToolpathChecked(wxListEvent& event)
{
    const long row = event.GetIndex();
    const auto op = FindToolpathByRow(SetupsOf(GetController().GetDoc()), static_cast<int>(row));
    if (!op) {
        event.Skip();
        return;
    }
    const bool checked = toolpathList->IsItemChecked(row);
    // Writes only on a difference, so an event that repeats the present state leaves the operation
    // untouched.
    if (op->IsEnabled() != checked)
        op->SetEnabled(checked);
}

void LeftPane::OnToolpathRightClick(wxListEvent& event)
{
    const auto op = FindToolpathByRow(SetupsOf(GetController().GetDoc()), static_cast<int>(event.GetIndex()));
    if (event.GetIndex() < 0 || !op) {
        event.Skip();
        return;
    }
    // The menu handler keeps the UUID rather than the row, so its choice does not depend on the
    // list's numbering staying as it was.
    const std::string uuid = op->GetUUID();
    wxMenu menu;
    wxMenuItem* item = menu.Append(wxID_ANY, TrWx("Delete"));
    menu.Bind(wxEVT_MENU, [uuid](wxCommandEvent&) {
        json_value args = UuidArgument(uuid);
        GetController().RunCommand("DeleteToolpath", args);
    }, item->GetId());
    ShowPopupMenu(*this, menu);
    event.Skip();
}

void LeftPane::OnBeginDrag(wxListEvent& event)
{
    dragSourceRow = static_cast<int>(event.GetIndex());
    // No stock cursor has this value, so the first motion of the drag is sure to set one.
    dragCursor = -1;
}

// Gathers the top and height of each row and leaves the choice to DropTargetRow, so the pointer's
// x plays no part. The hit test feeds the log line alone. Call it while dragSourceRow still holds
// the dragged row.
int LeftPane::DropTarget(const wxPoint& pointer) const
{
    int flags = 0;
    const long hit = toolpathList->HitTest(pointer, flags);
    spdlog::info("Hit Index: {}, Flags: {}, Y: {}", hit, flags, pointer.y);
    std::vector<RowRect> rows;
    for (int i = 0; i < toolpathList->GetItemCount(); ++i) {
        wxRect rect;
        toolpathList->GetItemRect(i, rect);
        rows.push_back({rect.y, rect.height});
    }
    return DropTargetRow(rows, pointer.y, dragSourceRow);
}

void LeftPane::OnDragMotion(wxMouseEvent& event)
{
    if (dragSourceRow < 0) {
        event.Skip();
        return;
    }
    // Motion with no button held means the release did not arrive here, so the drag is given up
    // and no operation moves.
    if (!event.Dragging()) {
        event.Skip();
        dragSourceRow = -1;
        return;
    }
    const int target = DropTarget(event.GetPosition());
    // The forbidden sign covers both a pointer with no target row and one that is still over the
    // dragged row.
    const int cursor = target == dragSourceRow || target < 0 ? wxCURSOR_NO_ENTRY : wxCURSOR_HAND;
    // Motion events come in quick succession; the cursor is set only when it changes.
    if (cursor != dragCursor) {
        SetCursor(wxCursor(static_cast<wxStockCursor>(cursor)));
        dragCursor = cursor;
    }
}

void LeftPane::OnDragEnd(wxMouseEvent& event)
{
    // Skipped before anything else so that the list also gets the release, whether or not a drag
    // was in progress.
    event.Skip();
    if (dragSourceRow < 0)
        return;
    const int source = dragSourceRow;
    // DropTarget reads dragSourceRow, so the reset to -1 has to wait until after this call.
    const int target = DropTarget(event.GetPosition());
    CBrenvikDoc* doc = GetController().GetDoc();
    const bool moved = DropToolpath(SetupsOf(doc), toolpathList->GetItemCount(), source, target);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    dragSourceRow = -1;
    dragCursor = -1;
    // A move changes the order of the operations, so the rows are rebuilt to bring their numbers
    // back in step with the document.
    if (moved && doc)
        UpdateToolpathList(*doc);
}
