#include "commands/CMDNoFileLoaded.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "RecentFiles.h"
#include "camlib/GuiPlatform.h"
#include "commands/XrcDialogResource.h"
#include "gui/LinkLabel.h"
#include "../TrText.h"

namespace {

constexpr const char* kResourceName = "WELCOME_DIALOG";

// The file's name and extension without its folder; either separator counts,
// so a list written on another system shows the same.
wxString LinkLabel(const std::wstring& path)
{
    wxString name, ext;
    wxFileName::SplitPath(wxString(path), nullptr, &name, &ext, wxPATH_DOS);
    return name + "." + ext;
}

}  // namespace

bool CCMDNoFileLoaded::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    // Destroyed at once, not at the next idle time: its recent-file list writes
    // itself back when it goes, and by then the file chosen here may have been
    // loaded and put first in the list.
    NoFileDialog dialog(GetMainFrame());
    // Without its layout the program goes on without the welcome: every step
    // it offers is in the menus too.
    if (!dialog.GetProblem().empty()) {
        GetPlatform()->Error(dialog.GetProblem());
        return false;
    }
    dialog.ShowModal();
    return true;
}

NoFileDialog::NoFileDialog(wxWindow* parent)
{
    if (!LoadXrcDialog(this, kResourceName, "welcome.xrc", parent)) {
        problem = XrcLoadProblem(kResourceName, "welcome.xrc");
        return;
    }
    load = XRCCTRL(*this, "idLoad", wxButton);
    load2 = XRCCTRL(*this, "idLoad2", wxButton);
    setup = XRCCTRL(*this, "idSetup", wxButton);
    help = XRCCTRL(*this, "idHelp", wxButton);
    if (!(load && load2 && setup && help)) {
        problem = wxString::Format(TrWx("The dialog resource \"%s\" lacks one of its controls"), kResourceName)
                      .ToStdWstring();
        return;
    }
    std::array<wxHyperlinkCtrl*, NUM_RECENT_FILES> links{};
    for (int i = 0; i < NUM_RECENT_FILES; ++i)
        links[i] = XRCCTRL(*this, wxString::Format("idLink%d", i), wxHyperlinkCtrl);

    recent = std::make_unique<RecentFiles>();
    if (wxWindow* dummy = FindWindow("idRecentFilesDummy")) {
        // The box keeps the placeholder's room: a box left with no file to
        // list would be too low for its own frame, which the toolkit
        // complains of on standard error.
        if (wxSizer* box = dummy->GetContainingSizer())
            box->SetMinSize(wxSize(-1, box->GetMinSize().y));
        dummy->Destroy();
    }
    for (int i = 0; i < recent->Count(); ++i) {
        if (!links[i])
            continue;
        const std::wstring path = recent->Get(i);
        if (path.empty()) {
            links[i]->Destroy();
            continue;
        }
        SetLinkLabel(links[i], LinkLabel(path));
        links[i]->Bind(wxEVT_HYPERLINK, [this, path, i](wxHyperlinkEvent&) { OnRecentFile(path, i); });
    }

    load->Bind(wxEVT_BUTTON, &NoFileDialog::OnOpen, this);
    load2->Bind(wxEVT_BUTTON, &NoFileDialog::OnOpen, this);
    setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PopUp(MakeSetupMenu()); });
    help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PopUp(MakeHelpMenu()); });
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
}

NoFileDialog::~NoFileDialog() = default;

void NoFileDialog::OnOpen(wxCommandEvent&)
{
    // "Open" asks for the file and only queues its loading, which runs after
    // this dialog has closed.
    if (GetController().RunCommand("Open"))
        EndModal(wxID_OK);
}

void NoFileDialog::OnRecentFile(const std::wstring& path, int place)
{
    json_value args;
    args["filename"].SetString(path);
    // Through the controller, so a failure gets its error box instead of
    // leaving this event handler.
    if (!GetController().RunCommand("Open", args))
        return;
    recent->MoveToTop(place);
    EndModal(wxID_OK);
}

std::unique_ptr<wxMenu> NoFileDialog::MakeSetupMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kListToolsItem, TrWx("List Tools"));
    menu->Append(kSetMachineItem, TrWx("Set Machine"));
    menu->Bind(wxEVT_MENU, [](wxCommandEvent&) { GetController().RunCommand("ListTools"); }, kListToolsItem);
    menu->Bind(wxEVT_MENU, [](wxCommandEvent&) { GetController().RunCommand("selectmachine"); }, kSetMachineItem);
    return menu;
}

std::unique_ptr<wxMenu> NoFileDialog::MakeHelpMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kGettingStartedItem, TrWx("Getting Started"));
    menu->Bind(wxEVT_MENU, [](wxCommandEvent& event) {
        if (CMainFrame* frame = GetMainFrame())
            frame->OnGettingStarted(event);
    }, kGettingStartedItem);
    return menu;
}

void NoFileDialog::PopUp(std::unique_ptr<wxMenu> menu) { PopupMenu(menu.get()); }
