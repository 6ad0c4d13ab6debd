#pragma once
// The program's one top-level window: the job panel on the left, the 3-D view
// filling the rest. It owns no document state; every action is either a small
// view operation done here or a named command handed to the controller.
// GUI thread only, except RefreshView and ZoomAll.

#include <map>
#include <memory>
#include <string>
#include <thread>

#include <wx/frame.h>

#include "MainWindowHook.h"
#include "commands/ImportWindow.h"
#include "brenvik/EventWatcher.h"
#include "bv/json.h"

class CGLEngine;
class LeftPane;
class RecentFiles;
class bvRunCommandEvent;
class GLView;
class wxMenu;
class wxMenuBar;

// Window and menu ids the frame answers.
enum MainFrameId {
    ID_VIEW_ABOVE = 11005,
    ID_FIT_TO_WINDOW = 11006,
    ID_MAIN_FRAME = 11010,
    ID_TOGGLE_ZERO_MARKER = 11012,
    ID_VIEW_DIRECTION_FIRST = 11013,
    ID_VIEW_DIRECTION_LAST = 11019,
    ID_GETTING_STARTED = 11020,
    ID_SAVE_JOB = 11021,
    ID_LEFT_PANE = 10000,
};

class CMainFrame : public wxFrame, public CEventWatcher, public MainWindowHook, public ImportWindow {
public:
    CMainFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, long style);
    ~CMainFrame() override;

    CGLEngine* GetGLEngine() const;
    GLView* GetView() const { return view; }
    LeftPane* GetLeftPane() const { return leftPane; }
    RecentFiles& GetRecentFiles() { return *recentFiles; }

    void UpdateSetupPanel() override;
    void UpdateToolpathList() override;
    void UpdateUndoMenu() override;
    bool IsBeingDestroyed() const override { return wxFrame::IsBeingDeleted(); }
    void FocusView();
    void OnGettingStarted(wxCommandEvent& event);

    // The command runs later on the GUI thread, from the event loop.
    void PostRunCommand(const std::string& name);
    void PostRunCommand(const std::string& name, const json_value& args);
    // Any thread: off the GUI thread they only post an event.
    void RefreshView() override;
    void ZoomAll() override;
    // Redraws and fits at once; GUI thread.
    void RefreshAndZoomAll();
    // Fits at once and draws as the program next waits; GUI thread.
    void FitView();
    // Ignores an empty path; the list keeps absolute paths.
    void AddRecentFile(const std::wstring& path) override;
    // What follows a new model or job in the document: no undo across it, and
    // the default view fitted to the new content.
    void AfterDocumentChange() override;

    void OnUndoChanged(CBrenvikDoc* doc) override;

    // Rebuilds the menu bar from the registered commands and the document.
    void CreateMenus();
    // An item only for a registered, enabled command; its label leads back to the command.
    void AddMenuItem(const wxString& label, const std::string& command, wxMenu* menu);
    void UpdateMenuState(wxMenuBar* bar);
    void UpdateTitle();
    // Once, when the event loop runs: the update offer, the demo model and the
    // first commands.
    void OnFirstActivate();

private:
    void BindHandlers();
    void InstallAccelerators();
    void InstallViewSeams();
    void RemoveViewSeams();

    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnSaveJob(wxCommandEvent& event);
    void OnViewAbove(wxCommandEvent& event);
    void OnRefreshView(wxCommandEvent& event);
    void OnRefreshAndZoomAll(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnViewDirection(wxCommandEvent& event);
    void OnToggleZeroMarker(wxCommandEvent& event);
    void OnRunCommand(bvRunCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    wxMenu* MakeRecentFilesMenu();

    GLView* view = nullptr;
    LeftPane* leftPane = nullptr;
    std::unique_ptr<RecentFiles> recentFiles;
    std::thread::id guiThread;
    // Label key to command name, refilled by every rebuild.
    std::map<std::string, std::string> menuCommands;
    bool inMenu = false;
};

// The main window, made on the first call; later calls return it.
CMainFrame* CreateMainFrame();
// Null before CreateMainFrame and after the window is gone.
CMainFrame* GetMainFrame();

// Counts a start down towards the update offer: true when it is due, and the
// counter then starts again for the next offer.
bool UpdateOfferDue(int& counter);

// The manual as a file address the browser opens.
wxString ManualUrl();
// The About box's message.
wxString AboutText(double dpiScale, double contentScale);
// What a drop of files onto the window does: opens the first as a plain open,
// says so when it cannot, and redraws the view. True when the open started.
bool OpenDroppedFiles(const wxArrayString& files);
