#pragma once
// "no_file_loaded": the welcome dialog with the usual first steps — open a
// file or a recent one, list the tools, choose the machine, read the
// getting-started page. It may run while another command runs, so the
// dialog's own actions go through the controller as usual.

#include <array>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "Command.h"
#include "brenvik/EventWatcher.h"

class RecentFiles;
class wxButton;
class wxGenericHyperlinkCtrl;
class wxHyperlinkCtrl;

class NoFileDialog : public wxDialog {
public:
    explicit NoFileDialog(wxWindow* parent);
    ~NoFileDialog() override;

    RecentFiles& GetRecentFiles() { return *recentFiles; }

private:
    void OnOpen();
    void OnRecentFile(const std::wstring& path, int place);
    void ShowSetupMenu();
    void ShowHelpMenu();

    wxButton* load = nullptr;
    wxButton* load2 = nullptr;
    wxButton* setup = nullptr;
    wxButton* help = nullptr;
    std::unique_ptr<RecentFiles> recentFiles;
};

class CCMDNoFileLoaded : public CCAMCommand, public CEventWatcher {
public:
    CCMDNoFileLoaded() : CCAMCommand(true) { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "no_file_loaded"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
    void OnAppClosing() override { closing = true; }
    void OnFileLoaded() override { fileLoaded = true; }
    void OnGeometryChanged() override { fileLoaded = true; }

private:
    bool fileLoaded = false;
    bool closing = false;
};
