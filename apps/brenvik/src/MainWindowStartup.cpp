#include "MainWindowStartup.h"

#include <algorithm>
#include <filesystem>

#include <spdlog/spdlog.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "AppIcon.h"
#include "Brenvik.h"
#include "MainFrame.h"
#include "PreferenceStore.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/dimension.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "camlib/ToolLibrary.h"
#include "gui/CallAfterMapped.h"
#include "view/SceneDrawing.h"

namespace {

void LoadDialogResources()
{
    wxXmlResource::Get()->InitAllHandlers();
    std::error_code error;
    const std::filesystem::path img = FsPath(GetImgDir());
    // Each dialog that needs a missing file says so when it is opened.
    if (!std::filesystem::is_directory(img, error))
        spdlog::error("The folder of dialog resources {} is missing", ToUtf8(GetImgDir()));
    for (const auto& entry : std::filesystem::directory_iterator(img, error))
        if (entry.path().extension() == ".xrc") {
            // A file loaded again takes the place of its earlier load rather
            // than standing beside it, where one Unload would leave the other
            // (a second start in one process, as the tests make, loaded every
            // layout twice).
            const wxString file = wxString::FromUTF8(entry.path().string());
            while (wxXmlResource::Get()->Unload(file)) {
            }
            wxXmlResource::Get()->Load(file);
        }
}

void LoadToolLibrary()
{
    CBrenvikDoc* doc = GetController().GetDoc();
    if (!doc)
        return;
    const std::wstring dir = GetUserDataDir();
    CToolLibrary& tools = doc->GetToolLibrary();
    // The older file is read into the library, which keeps the JSON file as the place to save.
    if (!tools.LoadJSON(dir + L"tools.json"))
        tools.Load(dir + L"tools_v6.txt");
}

// Tools an earlier build kept that the editors no longer make are left out
// of the library; the user hears which, and where the file as it was is kept.
void TellRefusedTools()
{
    CBrenvikDoc* doc = GetController().GetDoc();
    if (!doc || doc->GetToolLibrary().GetLoadRefusals().empty())
        return;
    const CToolLibrary& tools = doc->GetToolLibrary();
    constexpr std::size_t kLinesShown = 10;
    const std::vector<std::wstring>& refused = tools.GetLoadRefusals();
    std::wstring text =
        wxGetTranslation("These tools of your tool library were left out; a tool editor does not make them:")
            .ToStdWstring();
    for (std::size_t i = 0; i < std::min(refused.size(), kLinesShown); ++i)
        text += L"\n" + refused[i];
    if (refused.size() > kLinesShown)
        text += L"\n" + wxString::Format(wxGetTranslation("and %d more"), static_cast<int>(refused.size() - kLinesShown)).ToStdWstring();
    if (!tools.GetRefusedCopy().empty())
        text += L"\n\n" + wxGetTranslation("The library as it was is kept in:").ToStdWstring() + L"\n" +
                tools.GetRefusedCopy();
    else
        text += L"\n\n" + wxGetTranslation("The library file could not be copied; it will not be overwritten.")
                                 .ToStdWstring();
    GetPlatform()->Warning(text);
}

void WritePreferenceDefaults(CPreferenceStore& prefs)
{
    prefs.SetDefaultString("LastOpenPath", L"");
    prefs.SetDefaultString("LastSavePath", L"");
    prefs.SetDefaultDouble("RoughingPercent", 20.0);
    prefs.SetDefaultBool("DisplayThickLines", true);
    prefs.SetDefaultBool("ShowFullProgramZero", true);
    prefs.SetDefaultDimension("RetractHeight", Dimension(Dimension::kInch, 0.1));
    for (const char* key : {"WindowPosX", "WindowPosY", "WindowSizeX", "WindowSizeY"})
        prefs.SetDefaultInt(key, 0);
}

int ReadInt(const CPreferenceStore& prefs, const char* key)
{
    int value = 0;
    prefs.GetInt(key, value);
    return value;
}

wxSize WorkAreaOf(wxWindow* window)
{
    const int index = wxDisplay::GetFromWindow(window);
    const wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    return display.GetClientArea().GetSize();
}

}  // namespace

wxRect PlaceMainWindow(const wxPoint& savedPos, const wxSize& savedSize, const wxSize& workArea)
{
    const int width = std::min(std::max(savedSize.x, 1024), workArea.x);
    const int height = std::min(std::max(savedSize.y, 800), workArea.y);
    const int x = std::min(std::max(savedPos.x, 20), workArea.x - 200);
    const int y = std::min(std::max(savedPos.y, 20), workArea.y - 200);
    return wxRect(x, y, width, height);
}

CMainFrame* BringUpMainWindow()
{
    LoadDialogResources();
    CMainFrame* frame = CreateMainFrame();
    frame->SetIcon(AppIcon());
    LoadToolLibrary();

    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    WritePreferenceDefaults(prefs);
    const wxPoint pos(ReadInt(prefs, "WindowPosX"), ReadInt(prefs, "WindowPosY"));
    const wxSize size(ReadInt(prefs, "WindowSizeX"), ReadInt(prefs, "WindowSizeY"));
    bool fullZero = false;
    prefs.GetBool("ShowFullProgramZero", fullZero);
    SetShowFullProgramZero(fullZero);
    if (!prefs.Save())
        spdlog::error("The settings could not be saved at start-up");

    const wxRect place = PlaceMainWindow(pos, size, WorkAreaOf(frame));
    frame->Move(place.GetPosition());
    frame->SetSize(place.GetSize());

    frame->UpdateTitle();
    frame->UpdateSetupPanel();
    frame->UpdateToolpathList();
    frame->Show();
    frame->RefreshView();
    frame->CreateMenus();
    // The first activation opens modal dialogs: they must come up over the
    // window, so they wait until it is on the screen.
    CallAfterMapped(frame, [frame] {
        TellRefusedTools();
        frame->OnFirstActivate();
        frame->CreateMenus();
    });
    return frame;
}

bool SaveAtExit()
{
    bool saved = CBrenvik::GetPrefs().Save();
    if (!saved)
        spdlog::error("The settings could not be saved at exit");
    CBrenvikDoc* doc = GetController().GetDoc();
    if (doc && !doc->GetToolLibrary().Save()) {
        // The user's tools would otherwise be lost without a word.
        const wxString path(doc->GetToolLibrary().GetPath());
        spdlog::error("The tool library could not be saved to {}", path.utf8_string());
        wxMessageBox(wxGetTranslation("The tool library could not be saved to:") + "\n" + path,
                     wxGetTranslation("Error"), wxOK | wxCENTRE);
        saved = false;
    }
    return saved;
}
