#include "commands/CMDNoFileLoaded.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "RecentFiles.h"
#include "bv/json.h"
#include "bv/platform/ShellOpen.h"
#include "gui/PopupMenus.h"

namespace {

constexpr int kNumLinks = 5;
constexpr int kListToolsId = 10000;
constexpr int kSecondItemId = 10001;

}  // namespace

NoFileDialog::NoFileDialog(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "WELCOME_DIALOG");
    load = XRCCTRL(*this, "idLoad", wxButton);
    load2 = XRCCTRL(*this, "idLoad2", wxButton);
    setup = XRCCTRL(*this, "idSetup", wxButton);
    help = XRCCTRL(*this, "idHelp", wxButton);
    std::array<wxWindow*, kNumLinks> links{};
    for (int i = 0; i < kNumLinks; ++i)
        links[i] = FindWindow("idLink" + std::to_string(i));
    recentFiles = std::make_unique<RecentFiles>();
    if (wxWindow* dummy = FindWindow("idRecentFilesDummy"))
        dummy->Destroy();
    const int count = std::min(recentFiles->Count(), kNumLinks);
    for (int i = 0; i < count; ++i) {
        wxWindow* link = links[i];
        if (!link)
            continue;
        const std::wstring path = recentFiles->Get(i);
        if (path.empty()) {
            link->Destroy();
            continue;
        }
        // The label is the file's name as it is: an ampersand in it is no mnemonic.
        if (auto* control = dynamic_cast<wxControl*>(link))
            control->SetLabelText(RecentFileLabel(path));
        link->Bind(wxEVT_HYPERLINK, [this, path, i](wxHyperlinkEvent&) { OnRecentFile(path, i); });
    }
    for (wxButton* button : {load, load2})
        if (button)
            button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpen(); });
    if (setup)
        setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowSetupMenu(); });
    if (help)
        help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowHelpMenu(); });
    if (GetSizer())
        GetSizer()->Fit(this);
}

NoFileDialog::~NoFileDialog() = default;

void NoFileDialog::OnOpen()
{
    json_value args = json_value::Object();
    if (GetController().RunCommand("Open", args))
        EndModal(wxID_OK);
}

void NoFileDialog::OnRecentFile(const std::wstring& path, int place)
{
    json_value args = json_value::Object();
    args["filename"].SetString(path);
    // Through the controller, so a failure is shown in its box instead of leaving the handler.
    if (!GetController().RunCommand("Open", args))
        return;
    recentFiles->MoveToTop(place);
    EndModal(wxID_OK);
}

void NoFileDialog::ShowSetupMenu()
{
    wxMenu menu;
    menu.Append(kListToolsId, wxGetTranslation("List Tools"), "", wxITEM_NORMAL);
    menu.Append(kSecondItemId, wxGetTranslation("Set Machine"), "", wxITEM_NORMAL);
    menu.Bind(wxEVT_MENU, [](wxCommandEvent&) { GetController().RunCommand("ListTools"); }, kListToolsId);
    menu.Bind(wxEVT_MENU, [](wxCommandEvent&) { GetController().RunCommand("selectmachine"); }, kSecondItemId);
    ShowPopupMenu(*this, menu);
}

void NoFileDialog::ShowHelpMenu()
{
    wxMenu menu;
    menu.Append(kSecondItemId, wxGetTranslation("Getting Started"), "", wxITEM_NORMAL);
    menu.Bind(wxEVT_MENU, [](wxCommandEvent&) { ShellOpen(GetGettingStartedUrl()); }, kSecondItemId);
    ShowPopupMenu(*this, menu);
}

bool CCMDNoFileLoaded::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    auto* dialog = new NoFileDialog(GetMainFrame());
    dialog->ShowModal();
    dialog->Destroy();
    return true;
}
