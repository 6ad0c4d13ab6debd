#pragma once
// "no_file_loaded": the welcome dialog shown at the end of start-up, with the
// usual first steps. It may run while another command runs, so the dialog's own
// actions go through the controller as usual.

#include <array>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "Command.h"

class wxButton;
class wxHyperlinkCtrl;
class wxMenu;
class RecentFiles;

class CCMDNoFileLoaded : public CCAMCommand {
public:
    CCMDNoFileLoaded() : CCAMCommand(true) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "no_file_loaded"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

class NoFileDialog : public wxDialog {
public:
    static constexpr int kListToolsItem = 10000;
    static constexpr int kSetMachineItem = 10001;
    static constexpr int kGettingStartedItem = 10001;

    explicit NoFileDialog(wxWindow* parent);
    ~NoFileDialog() override;

    // Empty when the dialog came up whole; otherwise, in words for the user,
    // why it has no window (or lacks a control), and it must not be shown.
    const std::wstring& GetProblem() const { return problem; }

    // The pop-up menus of "idSetup" and "idHelp", their items bound to their actions.
    std::unique_ptr<wxMenu> MakeSetupMenu();
    std::unique_ptr<wxMenu> MakeHelpMenu();

private:
    void OnOpen(wxCommandEvent& event);
    void OnRecentFile(const std::wstring& path, int place);
    void PopUp(std::unique_ptr<wxMenu> menu);

    wxButton* load = nullptr;
    wxButton* load2 = nullptr;
    wxButton* setup = nullptr;
    wxButton* help = nullptr;
    std::unique_ptr<RecentFiles> recent;
    std::wstring problem;
};
