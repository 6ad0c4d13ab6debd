/*
 * Holds the menu bar's layout as data, along with the helpers that build and update the bar from
 * it. The frame walks the layout on each rebuild, turning command entries into items and
 * remembering each command under its normalised label. To set item states, it collects the items
 * back out of the bar, looks up their commands by that same label, and combines the commands'
 * answers with the facts DocumentKindOf reads from the document. Building and lookup must
 * therefore normalise labels in the same way.
 */
#include "MainMenus.h"

#include <wx/filename.h>
#include <wx/menu.h>

#include "Command.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"

namespace {

using E = MenuEntry;

// The id stays 0 because command items get theirs from AddMenuItem while the bar is being built.
MenuEntry Cmd(const char* label, const char* command) { return {E::Command, label, command, 0}; }
MenuEntry Id(const char* label, int id) { return {E::FixedId, label, "", id}; }
MenuEntry Separator() { return {E::Separator}; }

}  // namespace

// Built once and shared by every rebuild. Labels are stored untranslated, and CreateMenus
// translates them each time. The literal ids must stay equal to the MainFrameId values: 11005, for
// example, is ID_VIEW_ABOVE.
const std::vector<TopMenu>& MenuLayout()
{
    static const std::vector<TopMenu> layout = {
        {"&File",
         {Cmd("&Open", "Open"), Cmd("Open 2D DXF", "Extrude2D"), Cmd("Save Relief as &Bitmap", "SaveReliefAsBitmap"),
          Cmd("&Save Relief as STL", "SaveRelief3d"), Cmd("&Save Project", "SaveJob"), Id("&Close", wxID_EXIT),
          {E::RecentFiles, "Recent Files"}}},
        {"&Edit", {Id("Undo", wxID_UNDO), Id("Preferences", wxID_PREFERENCES)}},
        {"&View", {Id("View &Above", 11005), Id("&Fit to Window", 11006), Id("Toggle Zero Marker Size", 11012)}},
        {"&Geometry",
         {Cmd("Replace Geometry", "ReplaceGeometry"), Cmd("Set Geometry Size", "SetGeometrySize"),
          Cmd("&Scale Geometry", "ScaleGeometry"), Cmd("&Rotate Geometry", "RotateGeometry"),
          Cmd("Geometry &Properties", "GeomProps")}},
        {"&Relief", {Cmd("Smooth Relief", "SmoothBitmap")}},
        {"&Job Setup",
         {Cmd("Select Machine", "selectmachine"), Cmd("List Tools", "ListTools"), Cmd("Set Job Type", "SetJobType"),
          Cmd("Define Stock", "definestock2"), Cmd("Set Program Zero", "SetProgramZero3a"),
          Cmd("Set &Retract Height", "RetractHeight"), Cmd("Set Max &Depth", "setmaxdepth"),
          Cmd("Set Machine Region", "DefineBoundary"), {E::CapHoles, "Cap Holes"},
          Cmd("Set Geometry Supports", "MoveSupports")}},
        {"Toolpaths",
         {Cmd("Roughing", "roughing_toolpath"), Cmd("Unified Finishing", "finishing3d_toolpath"),
          Cmd("Cutout", "cutout_toolpath"), Separator(), Cmd("Parallel Finishing", "parallel_finish_toolpath"),
          Cmd("Waterline Finishing", "waterline_finish_toolpath"), Cmd("Pencil Finishing", "pencil_finish_toolpath"),
          Separator(), Cmd("Contour (2D)", "toolpath_contour"), Cmd("Pocket (2D)", "toolpath_pocket"),
          Cmd("Drilling", "drill")}},
        {"&Help",
         {Id("Getting Started", 11020), Cmd("Add Default Tools", "add_default_tools"),
          Cmd("Check for Updates", "CheckForUpdates"), Id("About", wxID_ABOUT)}},
    };
    return layout;
}

// Drops every ampersand, so "&Save Project" and "Save Project" give the same key. A label read
// back from an item then matches the one it was stored under.
std::string NormaliseMenuLabel(const wxString& label)
{
    wxString key = label;
    key.Replace("&", "");
    return key.utf8_string();
}

void AppendTopMenu(wxMenuBar* bar, wxMenu* menu, const wxString& title) { bar->Append(menu, title + "   "); }

// Walks submenus depth first, adding a submenu's own item before its contents. The recent files
// submenu is skipped whole, as its entries are files and have no command behind them. It is
// recognised by its translated label, so that text must match the one used when building.
void CollectMenuItems(std::vector<wxMenuItem*>& items, wxMenu* menu)
{
    const wxString recent = wxGetTranslation("Recent Files");
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetItemLabel() == recent)
            continue;
        items.push_back(item);
        if (wxMenu* sub = item->GetSubMenu())
            CollectMenuItems(items, sub);
    }
}

// Each fact that holds adds one more condition, and all of them must agree: job kind 1 with a
// polygon model needs both EnabledForFlip and EnabledForPolygonModel. After the first refusal the
// remaining questions are not asked. If no fact applies, the item is enabled.
bool MenuItemEnabled(CCAMCommand& command, const MenuDocumentKind& kind)
{
    bool enabled = true;
    if (kind.jobKind == 0)
        enabled = enabled && command.EnabledFor3Axis();
    if (kind.jobKind == 1)
        enabled = enabled && command.EnabledForFlip();
    if (kind.polygonModel)
        enabled = enabled && command.EnabledForPolygonModel();
    if (kind.reliefModel)
        enabled = enabled && command.EnabledForRelief();
    return enabled;
}

// A missing document or job leaves the corresponding defaults in place. With no geometry the casts
// work on null and give null, so both model flags come out false.
MenuDocumentKind DocumentKindOf(const CBrenvikDoc* doc)
{
    MenuDocumentKind kind;
    if (!doc)
        return kind;
    if (const auto job = doc->GetJob())
        kind.jobKind = job->GetKind();
    const auto model = doc->GetGeometry();
    kind.polygonModel = dynamic_cast<CPolygonModel2*>(model.get()) != nullptr;
    kind.reliefModel = dynamic_cast<bvReliefModel*>(model.get()) != nullptr;
    return kind;
}

// Only the name and extension are shown, so files of the same name in different folders look alike
// in the menu. Clicks are still told apart, because they are resolved by id and not by label.
wxString RecentFileLabel(const std::wstring& path)
{
    const wxFileName name(path);
    return name.GetName() + "." + name.GetExt();
}
