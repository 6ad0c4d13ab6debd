// The main window's menu bar: built from the fixed layout, enabled from the
// commands' answers, and clicks turned back into command names by label.

#include <cstdio>
#include <vector>

#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "Brenvik.h"
#include "Command.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "RecentFiles.h"
#include "commands/CMDOpen.h"

namespace {

// The id of the last command item made; every rebuild starts again below the first.
int menuCommandId = kFirstMenuCommandId - 1;

// Read afresh on each call, because the document's job or geometry may have changed since the last
// menu update.
MenuDocumentKind CurrentDocumentKind() { return DocumentKindOf(GetController().GetDoc()); }

}  // namespace

// A command that is unknown or disabled at build time gets no item at all rather than a greyed
// one, so it can only appear after another rebuild. An id is used up only when an item is really
// added.
void CMainFrame::AddMenuItem(const wxString& label, const std::string& command, wxMenu* menu)
{
    CCAMCommand* found = GetController().FindCommand(command);
    if (!found || !found->IsEnabled())
        return;
    menu->Append(++menuCommandId, label, "", wxITEM_NORMAL);
    // The label is the sole link from an item back to its command. Two items whose labels differ
    // only in ampersands share one entry, and the later one wins for both.
    menuCommands[NormaliseMenuLabel(label)] = command;
}

// The item id carries the list index, which OnRecentFile subtracts out again, so a skipped empty
// path leaves a gap in the ids instead of shifting the later ones. With nothing to show the menu
// is deleted and null returned; otherwise the caller takes it over and must attach it.
wxMenu* CMainFrame::MakeRecentFilesMenu()
{
    auto* menu = new wxMenu;
    for (int i = 0; i < recentFiles->Count(); ++i) {
        const std::wstring path = recentFiles->Get(i);
        if (!path.empty())
            menu->Append(kFirstRecentFileId + i, RecentFileLabel(path), "", wxITEM_NORMAL);
    }
    if (menu->GetMenuItemCount() == 0) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void CMainFrame::CreateMenus()
{
    wxMenuBar* old = GetMenuBar();
    // Detaching does not delete the old bar, which is why it is kept in a local and deleted at the
    // end. On the first call there is none, and deleting null does nothing.
    SetMenuBar(nullptr);
    auto* bar = new wxMenuBar;
    // The map and the id counter are reset together, since both describe only the items of the bar
    // about to be built.
    menuCommands.clear();
    menuCommandId = kFirstMenuCommandId - 1;
    for (const TopMenu& top : MenuLayout()) {
        auto* menu = new wxMenu;
        for (const MenuEntry& entry : top.entries) {
            const wxString label = wxGetTranslation(entry.label);
            switch (entry.kind) {
            case MenuEntry::Command:
                AddMenuItem(label, entry.command, menu);
                break;
            case MenuEntry::FixedId:
                menu->Append(entry.id, label, "", wxITEM_NORMAL);
                break;
            case MenuEntry::Separator:
                menu->AppendSeparator();
                break;
            // Both items go through AddMenuItem and may be left out, but the submenu itself is
            // attached either way.
            case MenuEntry::CapHoles: {
                auto* sub = new wxMenu;
                AddMenuItem(wxGetTranslation("Cap All Holes"), "capholes", sub);
                AddMenuItem(wxGetTranslation("Remove Caps"), "removecaps", sub);
                menu->AppendSubMenu(sub, label, "");
                break;
            }
            case MenuEntry::RecentFiles:
                if (wxMenu* recent = MakeRecentFilesMenu())
                    menu->AppendSubMenu(recent, label, "");
                break;
            }
        }
        AppendTopMenu(bar, menu, wxGetTranslation(top.title));
    }
    // The new bar is passed in because it is not attached to the frame yet.
    UpdateMenuState(bar);
    SetMenuBar(bar);
    UpdateUndoMenu();
    delete old;
}

// Finds each item's command through its label and asks it again. Items without a map entry, such
// as separators and those with fixed ids, keep their state.
void CMainFrame::UpdateMenuState(wxMenuBar* bar)
{
    const MenuDocumentKind kind = CurrentDocumentKind();
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectMenuItems(items, bar->GetMenu(i));
    for (wxMenuItem* item : items) {
        const auto found = menuCommands.find(NormaliseMenuLabel(item->GetItemLabel()));
        if (found == menuCommands.end())
            continue;
        CCAMCommand* command = GetController().FindCommand(found->second);
        if (!command)
            continue;
        item->Enable(MenuItemEnabled(*command, kind));
    }
}

void CMainFrame::OnMenu(wxCommandEvent& event)
{
    std::fputs("MENU\n", stdout);
    std::fflush(stdout);
    // A command started here may still sit in its dialog's loop.
    if (inMenu)
        return;
    // The destructor clears the flag on every way out, including an exception from the command.
    // Without that, one failure would leave the menu ignoring clicks for good.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(inMenu);
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(event.GetId()) : nullptr;
    // A label with no entry gives an empty name, and then nothing runs.
    const std::string name = item ? menuCommands[NormaliseMenuLabel(item->GetItemLabel())] : std::string();
    if (!name.empty())
        GetController().RunCommand(name);
}

void CMainFrame::OnRecentFile(wxCommandEvent& event)
{
    if (GetController().IsBusy(true))
        return;
    const int index = event.GetId() - kFirstRecentFileId;
    if (index < 0 || index >= recentFiles->Count())
        return;
    // Taken before the move, since afterwards the same index may name another file. The entry
    // moves up even when opening then fails.
    const std::wstring path = recentFiles->Get(index);
    recentFiles->MoveToTop(index);
    if (!GetOpenCommand().OpenFile(path))
        wxMessageBox(wxGetTranslation("Couldn't Open File."), wxGetTranslation("Error"), wxOK | wxCENTRE);
}
