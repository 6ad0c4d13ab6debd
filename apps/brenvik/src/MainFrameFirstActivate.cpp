// What the main window does once, when the event loop first runs: the
// update-check offer, the default tools, the demo part and the welcome.

#include <spdlog/spdlog.h>

#include "Brenvik.h"
#include "BrenvikAppLog.h"
#include "BuildInfo.h"
#include "DemoModel.h"
#include "MainFrame.h"
#include "PreferenceStore.h"
#include "dlgButtonDialog.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/dpi_scale.h"
#include "view/GLView.h"

namespace {

// Both numbers count program starts: the first applies when no counter is stored yet, the second
// after each offer.
constexpr int kFirstUpdateOffer = 20;
constexpr int kUpdateOfferInterval = 10;

// The default is registered before the read, and the result starts out as the fallback, so a read
// that leaves it untouched still yields the fallback.
int ReadIntWithDefault(const std::string& key, int fallback)
{
    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    prefs.SetDefaultInt(key, fallback);
    int value = fallback;
    prefs.GetInt(key, value);
    return value;
}

}  // namespace

// The counter is changed in place, so the caller must store it again whatever the answer. Starting
// from 20, nineteen calls bring it to 1 and return false; the twentieth reaches 0, returns true
// and leaves 10. A stored value of zero or less is due at once.
bool UpdateOfferDue(int& counter)
{
    --counter;
    if (counter > 0)
        return false;
    counter = kUpdateOfferInterval;
    return true;
}

void CMainFrame::OnFirstActivate()
{
    spdlog::info("CMainFrame::OnFirstActivate()");
    spdlog::info("DPI Scaling: {}", bv::GetDpiScale());
    spdlog::info("Content Scaling: {}", view ? view->GetContentScaleFactor() : 1.0);
    FlushLog();

    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    if (ReadIntWithDefault("ShowChanges", 0) != GetBuildNumber())
        prefs.SetInt("ShowChanges", static_cast<int>(GetBuildNumber()));

    RefreshView();

    int counter = ReadIntWithDefault("UpdateCounter", kFirstUpdateOffer);
    if (UpdateOfferDue(counter)) {
        dlgButtonDialog offer(this, dlgButtonDialog::kDefaultId, wxGetTranslation("Generic Dialog"));
        offer.SetText(wxString(), wxGetTranslation("Would you like to check for program updates?"));
        const int yes = offer.AddButton(wxGetTranslation("Yes"));
        offer.AddButton(wxGetTranslation("No"));
        if (offer.ShowModal() == yes)
            GetController().RunCommand("CheckForUpdates");
    }
    // Stored whether or not the offer was shown and whatever was answered; otherwise the countdown
    // would not advance from one start to the next.
    prefs.SetInt("UpdateCounter", counter);

    CBrenvikDoc* doc = GetController().GetDoc();
    // Queued only for an empty tool library, so a library that already has tools gets nothing
    // added here.
    if (doc && doc->GetToolLibrary().GetCount() == 0)
        GetController().QueueCommand("add_default_tools");

    // These run later from the event loop, after this method has returned. The order matters: the
    // fit has to follow the demo model it is meant to frame.
    PostRunCommand("open_stl_file", DemoModelOpenArgs());
    PostRunCommand("FitToWindow");
    PostRunCommand("SetDefaultUnits");
    PostRunCommand("no_file_loaded");
}
