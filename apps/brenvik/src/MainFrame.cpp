#include "MainFrame.h"

#include <algorithm>
#include <cstdio>

#include <spdlog/spdlog.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <GL/gl.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "BuildInfo.h"
#include "Command.h"
#include "CommandStack.h"
#include "LeftPane.h"
#include "MainFrameWindow.h"
#include "MainMenus.h"
#include "Preferences.h"
#include "dlgPrefs.h"
#include "RecentFiles.h"
#include "RunCommandEvent.h"
#include "ViewSwitchHooks.h"
#include "commands/CMDOpen.h"
#include "commands/CommandView.h"
#include "commands/MenuRebuild.h"
#include "commands/UnsavedChanges.h"
#include "gui/ResourceTexture.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "bv/dpi_scale.h"
#include "bv/platform/ShellOpen.h"
#include "bv/str.h"
#include "view/GLEngine.h"
#include "view/GLView.h"
#include "view/RenderController.h"
#include "view/SceneDrawing.h"
#include "view/UICallback.h"

namespace {

CMainFrame*& TheMainFrame()
{
    static CMainFrame* frame = nullptr;
    return frame;
}

// The one place that makes the 3-D view; the canvas owns the engine and the context.
GLView* MakeViewWindow(wxWindow* parent, const wxGLAttributes& display, const wxGLContextAttrs& contextAttrs)
{
    return new GLView(parent, display, contextAttrs, "bvGLCanvas");
}

class file_drop : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override { return OpenDroppedFiles(files); }
};

struct ViewDirection {
    double tilt, spin;
};

// Ctrl+1 to Ctrl+7: above, below, +X, -X, back, front, oblique.
constexpr ViewDirection kViewDirections[] = {{0, 0},     {180, 0},  {-90, -90}, {-90, 90},
                                             {-90, 180}, {-90, 0},  {-45, -45}};

bool IsArrowKey(int code) { return code >= WXK_LEFT && code <= WXK_DOWN; }

}  // namespace

CMainFrame* CreateMainFrame()
{
    if (!TheMainFrame())
        TheMainFrame() = new CMainFrame(nullptr, GetVersionString(), wxPoint(50, 50), wxSize(700, 600),
                                        wxDEFAULT_FRAME_STYLE);
    return TheMainFrame();
}

CMainFrame* GetMainFrame() { return TheMainFrame(); }

CMainFrame::CMainFrame(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, ID_MAIN_FRAME, title, pos, size, style, "frame"), guiThread(std::this_thread::get_id())
{
    SetDropTarget(new file_drop);
    recentFiles = std::make_unique<RecentFiles>();
    GetController().EnableAllCommands();

    wxGLAttributes display;
    display.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    wxGLContextAttrs contextAttrs;
    contextAttrs.EndList();
    if (!wxGLCanvas::IsDisplaySupported(display))
        spdlog::error("The requested OpenGL attributes are not supported");
    view = MakeViewWindow(this, display, contextAttrs);
    view->GetEngine()->SetRedrawHandler([this] { RefreshView(); });
    view->GetEngine()->SetDocumentSource([] { return GetController().GetDoc(); });
    view->SetDropTarget(new file_drop);

    InstallAccelerators();
    SetMinSize(wxSize(700, 700));
    BindHandlers();
    leftPane = new LeftPane(this, ID_LEFT_PANE, wxGetTranslation("Left Pane"), wxDefaultPosition, wxSize(300, 500),
                            wxTAB_TRAVERSAL);
    SetMainWindowHook(this);
    SetMainFrameWindow(this);
    InstallViewSeams();
    // The document the window starts with is new to the user.
    if (CBrenvikDoc* doc = GetController().GetDoc())
        doc->MarkUnchanged();
}

CMainFrame::~CMainFrame()
{
    // The canvas and its engine go with the child windows, after this body.
    RemoveViewSeams();
    if (GetMainWindowHook() == this)
        SetMainWindowHook(nullptr);
    if (GetMainFrameWindow() == this)
        SetMainFrameWindow(nullptr);
    // Nothing may reach a window that is gone.
    if (TheMainFrame() == this)
        TheMainFrame() = nullptr;
    // The closing ends with the window.
    EndProgramClosing();
}

void CMainFrame::InstallViewSeams()
{
    SetImportWindow(this);
    SetMenuRebuilder([this] { CreateMenus(); });
    CGLEngine* engine = view->GetEngine();
    SetCommandViewEngine(engine);
    SetViewSwitchHooks({[](bool full) { SetShowFullProgramZero(full); }, [this] { RefreshView(); }});
    SetRibbonLightingSwitch([engine](bool on) { engine->SetLighting(on); });
}

void CMainFrame::RemoveViewSeams()
{
    if (&GetImportWindow() == this) {
        SetImportWindow(nullptr);
        SetMenuRebuilder({});
    }
    if (view && GetCommandViewEngine() == view->GetEngine()) {
        SetCommandViewEngine(nullptr);
        SetViewSwitchHooks({});
        SetRibbonLightingSwitch({});
    }
}

void CMainFrame::BindHandlers()
{
    Bind(wxEVT_MENU, &CMainFrame::OnHelp, this, wxID_HELP);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnExit, this, wxID_EXIT);
    Bind(wxEVT_MENU, &CMainFrame::OnUndo, this, wxID_UNDO);
    Bind(wxEVT_MENU, &CMainFrame::OnSaveJob, this, ID_SAVE_JOB);
    Bind(wxEVT_MENU, &CMainFrame::OnViewAbove, this, ID_VIEW_ABOVE);
    Bind(wxEVT_MENU, &CMainFrame::OnRefreshAndZoomAll, this, ID_FIT_TO_WINDOW);
    Bind(wxEVT_MENU, &CMainFrame::OnRefreshView, this, ID_MAIN_FRAME);
    Bind(wxEVT_MENU, &CMainFrame::OnPreferences, this, wxID_PREFERENCES);
    Bind(wxEVT_MENU, &CMainFrame::OnAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CMainFrame::OnGettingStarted, this, ID_GETTING_STARTED);
    Bind(wxEVT_CHAR, &CMainFrame::OnChar, this);
    Bind(wxEVT_MOUSEWHEEL, &CMainFrame::OnMouseWheel, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_MENU, &CMainFrame::OnViewDirection, this, ID_VIEW_DIRECTION_FIRST, ID_VIEW_DIRECTION_LAST);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_SET_FOCUS, &CMainFrame::OnSetFocus, this);
    Bind(bvEVT_RUN_COMMAND, &CMainFrame::OnRunCommand, this, ID_MAIN_FRAME);
    Bind(wxEVT_MENU, &CMainFrame::OnToggleZeroMarker, this, ID_TOGGLE_ZERO_MARKER);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this, kFirstMenuCommandId - 1, kLastMenuCommandId);
    Bind(wxEVT_MENU, &CMainFrame::OnRecentFile, this, kFirstRecentFileId, kLastRecentFileId);
}

void CMainFrame::InstallAccelerators()
{
    wxAcceleratorEntry entries[11];
    entries[0].Set(wxACCEL_CTRL, 'Z', wxID_UNDO);
    entries[1].Set(wxACCEL_CTRL, 'F', ID_FIT_TO_WINDOW);
    entries[2].Set(wxACCEL_CTRL, 'A', ID_VIEW_ABOVE);
    for (int i = 0; i < 7; ++i)
        entries[3 + i].Set(wxACCEL_CTRL, '1' + i, ID_VIEW_DIRECTION_FIRST + i);
    entries[10].Set(wxACCEL_CTRL, 'S', ID_SAVE_JOB);
    SetAcceleratorTable(wxAcceleratorTable(11, entries));
}

void CMainFrame::UpdateSetupPanel()
{
    if (leftPane && GetController().GetDoc())
        leftPane->UpdateSetupPanel(*GetController().GetDoc());
}

void CMainFrame::UpdateToolpathList()
{
    if (leftPane && GetController().GetDoc())
        leftPane->UpdateToolpathList(*GetController().GetDoc());
}

void CMainFrame::UpdateUndoMenu()
{
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(wxID_UNDO) : nullptr;
    CBrenvikDoc* doc = GetController().GetDoc();
    if (!item || !doc)
        return;
    const bool canUndo = doc->CanUndo();
    if (item->IsEnabled() != canUndo)
        item->Enable(canUndo);
}

void CMainFrame::OnUndoChanged(CBrenvikDoc*) { UpdateUndoMenu(); }

void CMainFrame::UpdateTitle() { SetTitle(GetVersionString()); }

void CMainFrame::FocusView()
{
    if (view)
        view->SetFocus();
}

void CMainFrame::PostRunCommand(const std::string& name)
{
    bvRunCommandEvent event(bvEVT_RUN_COMMAND, ID_MAIN_FRAME, name);
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
}

void CMainFrame::PostRunCommand(const std::string& name, const json_value& args)
{
    bvRunCommandEvent event(bvEVT_RUN_COMMAND, ID_MAIN_FRAME, name, args);
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
}

void CMainFrame::OnRunCommand(bvRunCommandEvent& event)
{
    if (event.args.IsDefined())
        GetController().QueueCommand(event.command, event.args);
    else
        GetController().QueueCommand(event.command);
    GetController().RunQueuedCommands();
}

void CMainFrame::OnIdle(wxIdleEvent&)
{
    // The frame asked for is drawn before a queued command opens a window of
    // its own over the view; queued commands that only ask for a frame (the
    // fit after an open) run first, and the one frame shows them all: each
    // frame of a large model holds the program a good part of a second.
    const auto& queue = GetController().GetQueue();
    const bool frameFollows = !queue.empty() && std::all_of(queue.begin(), queue.end(), [](const auto& queued) {
        CCAMCommand* command = FindCommand(queued.first);
        return command && command->OnlyAsksForAFrame();
    });
    if (view && !frameFollows)
        view->DrawIfPending();
    GetController().RunQueuedCommands();
    if (view && frameFollows)
        view->DrawIfPending();
}

void CMainFrame::RefreshView()
{
    if (std::this_thread::get_id() != guiThread) {
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_MAIN_FRAME));
        return;
    }
    if (!view)
        return;
    // Asked for, so the canvas paints now even while the window is not active.
    view->RequestRedraw();
    view->RefreshNow();
}

void CMainFrame::ZoomAll()
{
    if (std::this_thread::get_id() != guiThread) {
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_FIT_TO_WINDOW));
        return;
    }
    // The fit waits behind the events already pending, so a size change queued
    // before it is measured first.
    if (view)
        view->QueueZoomAll();
}

void CMainFrame::RefreshAndZoomAll()
{
    if (std::this_thread::get_id() != guiThread) {
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_FIT_TO_WINDOW));
        return;
    }
    if (!view)
        return;
    // A canvas not yet painted has not told the engine its size. The fit
    // draws its one frame at once.
    const wxSize size = view->GetClientSize();
    view->GetEngine()->Resize(size.x, size.y);
    view->ZoomAll();
}

void CMainFrame::FitView()
{
    if (view)
        view->FitDrawnSoon();
}

void CMainFrame::OnRefreshAndZoomAll(wxCommandEvent&) { RefreshAndZoomAll(); }

void CMainFrame::OnRefreshView(wxCommandEvent&) { RefreshView(); }

void CMainFrame::AfterDocumentChange()
{
    if (CBrenvikDoc* doc = GetController().GetDoc())
        doc->ClearUndo();
    CreateMenus();
    if (CGLEngine* engine = GetGLEngine()) {
        engine->SetRenderController(MakeRenderStandard());
        FocusView();
        engine->SetIsoView();
    }
    // Fitted, and drawn once as the program next waits for events, not at
    // each change a new document brings: a large model's frame takes a second.
    if (view) {
        const wxSize size = view->GetClientSize();
        view->GetEngine()->Resize(size.x, size.y);
    }
    ZoomAll();
    // Once the events the new content caused are handled, the fit is measured again.
    CallAfter([this] { ZoomAll(); });
}

CGLEngine* CMainFrame::GetGLEngine() const { return view ? view->GetEngine() : nullptr; }

void CMainFrame::AddRecentFile(const std::wstring& path)
{
    if (path.empty())
        return;
    wxFileName name(path);
    name.MakeAbsolute();
    // Everything but case folding: two spellings of one path must not take two places.
    name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                   wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    recentFiles->Add(name.GetFullPath().ToStdWstring());
}

void CMainFrame::OnSize(wxSizeEvent& event)
{
    if (!view) {
        event.Skip();
        std::fputs("SIZE FAIL\n", stdout);
        std::fflush(stdout);
        return;
    }
    const wxSize client = GetClientSize();
    if (!leftPane) {
        view->SetSize(0, 0, client.x, client.y);
        return;
    }
    const int pane = static_cast<int>(300 * bv::GetDpiScale());
    leftPane->Show();
    leftPane->SetSize(0, 0, pane, client.y);
    view->SetSize(pane, 0, client.x - pane, client.y);
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // Already on its way out, waiting for the commands to unwind.
    if (IsProgramClosing()) {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    if (event.CanVeto() && GetController().AnyCommandPreventsClose()) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && !MayDiscardDocument(GetController().GetDoc())) {
        event.Veto();
        return;
    }
    BeginProgramClosing();
    GetController().ClearQueue();
    // A question still open is answered as a Cancel would answer it.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    GetController().NotifyAppClosing();
    const wxPoint pos = GetPosition();
    const wxSize size = GetSize();
    GetPrefs().SetInt("WindowPosX", pos.x);
    GetPrefs().SetInt("WindowPosY", pos.y);
    GetPrefs().SetInt("WindowSizeX", size.x);
    GetPrefs().SetInt("WindowSizeY", size.y);
    // Commands refresh the window while they end; from here on there is none.
    SetMainWindowHook(nullptr);
    RemoveViewSeams();
    // A command whose window kept the event loop may still be on the stack,
    // inside a handler of this window or of the toolkit's pass over its
    // windows: the window goes from sight now and is destroyed once that
    // command has returned, never from a loop nested inside it.
    Hide();
    WhenNoCommandOnStack([this] { Destroy(); });
}

// Ending the program from the menu takes the same road as the close box, so a
// running computation can refuse it, dialog loops hear that the program ends
// and the window's place is kept.
void CMainFrame::OnExit(wxCommandEvent&) { Close(false); }

wxString ManualUrl()
{
    return wxFileName::FileNameToURL(wxFileName(wxString(GetDocsDir()) + "Brenvik7.pdf"));
}

void CMainFrame::OnHelp(wxCommandEvent&)
{
    wxBusyCursor busy;
    wxLaunchDefaultBrowser(ManualUrl(), 0);
}

void CMainFrame::OnGettingStarted(wxCommandEvent&) { ShellOpen(GetGettingStartedUrl()); }

void CMainFrame::OnPreferences(wxCommandEvent&)
{
    CdlgPrefs dialog(this);
    dialog.ShowModal();
    UpdateSetupPanel();
    UpdateToolpathList();
}

void CMainFrame::OnUndo(wxCommandEvent&)
{
    if (CBrenvikDoc* doc = GetController().GetDoc())
        doc->Undo();
    UpdateUndoMenu();
    UpdateToolpathList();
    UpdateSetupPanel();
    RefreshView();
}

void CMainFrame::OnSaveJob(wxCommandEvent&) { PostRunCommand("SaveJob"); }

wxString AboutText(double dpiScale, double contentScale)
{
    const wxString version = GetVersionString();
    wxString text = wxString::Format(wxGetTranslation("%s Build %ld"), version, GetBuildNumber());
    text += "\n\n";
    text += wxGetTranslation("Brenvik is a CAM program for three-axis milling machines.");
    text += "\n";
    text += wxGetTranslation("Check every toolpath before you run it on a machine.");
    text += "\n\n" + wxGetTranslation("Build Date: ") + GetBuildDate().Format("%m/%d/%Y");
    text += "\n\n" + wxString::FromCDouble(dpiScale, 2).Prepend("DPI Scaling: ") + "\n";
    text += wxString::FromCDouble(contentScale, 2).Prepend("Content Scaling: ") + "\n";
    text += "\n\n" + wxGetTranslation("Data Directory:") + "\n" + wxString(GetUserDataDir());
    text += "\n\n" + wxGetTranslation("64-Bit Version");
    return text;
}

void CMainFrame::OnAbout(wxCommandEvent&)
{
    const double contentScale = view ? view->GetContentScaleFactor() : 1.0;
    wxMessageDialog box(this, AboutText(bv::GetDpiScale(), contentScale),
                        wxGetTranslation("About") + " " + wxString(GetVersionString()), wxYES_NO | wxCENTRE);
    box.SetYesNoLabels(wxGetTranslation("Ok"), wxGetTranslation("Open Data Directory"));
    box.Centre();
    if (box.ShowModal() == wxID_NO)
        OpenFolder(wxString(GetUserDataDir()).utf8_string());
}

void CMainFrame::OnViewAbove(wxCommandEvent&)
{
    if (std::this_thread::get_id() != guiThread) {
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_VIEW_ABOVE));
        return;
    }
    if (CGLEngine* engine = GetGLEngine())
        engine->ResetView();
    ZoomAll();
    if (view)
        view->Refresh(true);
}

void CMainFrame::OnViewDirection(wxCommandEvent& event)
{
    CBrenvikDoc* doc = GetController().GetDoc();
    auto model = doc ? doc->GetGeometry() : nullptr;
    if (!model)
        return;
    const BoundingBox box = model->GetBoundingBox(false);
    if (!box.IsValid())
        return;
    const int index = event.GetId() - ID_VIEW_DIRECTION_FIRST;
    if (index < 0 || index > ID_VIEW_DIRECTION_LAST - ID_VIEW_DIRECTION_FIRST)
        return;
    CGLEngine* engine = GetGLEngine();
    if (!engine)
        return;
    engine->SetPan(box.GetCenter());
    engine->SetRotation(kViewDirections[index].spin, kViewDirections[index].tilt);
    ZoomAll();
    RefreshView();
}

void CMainFrame::OnToggleZeroMarker(wxCommandEvent&)
{
    bool full = true;
    GetPrefs().GetBool("ShowFullProgramZero", full);
    full = !full;
    GetPrefs().SetBool("ShowFullProgramZero", full);
    SetShowFullProgramZero(full);
}

void CMainFrame::OnChar(wxKeyEvent& event)
{
    CGLEngine* engine = GetGLEngine();
    if (UICallback* hook = engine ? engine->GetUICallback() : nullptr; hook && hook->OnKey(event, true))
        return;
    if (IsArrowKey(event.GetKeyCode()))
        return;
    event.Skip();
}

void CMainFrame::OnMouseWheel(wxMouseEvent& event)
{
    if (!view) {
        event.Skip();
        return;
    }
    view->GetEventHandler()->ProcessEvent(event);
}

void CMainFrame::OnSetFocus(wxFocusEvent&) { FocusView(); }

bool OpenDroppedFiles(const wxArrayString& files)
{
    if (files.empty())
        return true;
    const bool opened = GetOpenCommand().OpenFile(files[0].ToStdWstring());
    if (!opened)
        wxMessageBox(wxGetTranslation("Couldn't Open File."), wxGetTranslation("Error"), wxOK, GetMainFrame());
    if (CMainFrame* frame = GetMainFrame())
        frame->RefreshView();
    return opened;
}
