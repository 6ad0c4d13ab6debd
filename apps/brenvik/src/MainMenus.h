#pragma once
// The menu bar's fixed layout and the rules that turn it into items: which
// command each label runs, and whether a command's item is enabled for the
// document's job and model. The frame builds the bar from these.

#include <string>
#include <vector>

#include <wx/string.h>

class CBrenvikDoc;
class CCAMCommand;
class wxMenu;
class wxMenuBar;
class wxMenuItem;

// Command items get ids from here up, one more for each item made.
constexpr int kFirstMenuCommandId = 16005;
constexpr int kLastMenuCommandId = 17004;
// Recent-file items: this id plus the place in the list.
constexpr int kFirstRecentFileId = 15011;
constexpr int kLastRecentFileId = 15020;

struct MenuEntry {
    enum Kind { Command, FixedId, Separator, CapHoles, RecentFiles };
    Kind kind;
    const char* label = "";
    const char* command = "";
    int id = 0;
};

struct TopMenu {
    const char* title;
    std::vector<MenuEntry> entries;
};

// The menu bar, in order.
const std::vector<TopMenu>& MenuLayout();

// The key a label is found by: the label without its mnemonic marks, as UTF-8.
std::string NormaliseMenuLabel(const wxString& label);
// Appends the menu under its title, which gets three trailing blanks.
void AppendTopMenu(wxMenuBar* bar, wxMenu* menu, const wxString& title);
// Every item of the menu, depth first, without the recent-file submenu.
void CollectMenuItems(std::vector<wxMenuItem*>& items, wxMenu* menu);

// Whether a command's item is enabled in a job of this kind (0 three-axis,
// 1 flip, 2 quick flip) holding a model of this kind.
struct MenuDocumentKind {
    int jobKind = 0;
    bool polygonModel = false;
    bool reliefModel = false;
};
bool MenuItemEnabled(CCAMCommand& command, const MenuDocumentKind& kind);
// The kinds of the document's job and model; all off without a document.
MenuDocumentKind DocumentKindOf(const CBrenvikDoc* doc);

// The recent-file item's label: the file's name and extension without the folder.
wxString RecentFileLabel(const std::wstring& path);
