// The application's test program: the toolkit's application object is made once
// and every test runs inside its event loop, so GUI tests can open real windows
// (under a virtual display) and headless tests run unchanged beside them. The
// program's registrations are made first, as the program makes them.
//
// Every test gets a fresh HOME (the user's settings folder lives there), a
// modal-dialog hook that answers and records every dialog, and fails on a
// toolkit assertion. The toolkit's log goes to stderr.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "BrenvikApp.h"
#include "Materials.h"
#include "PreferenceStore.h"
#include "Preferences.h"
#include "Registrations.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/platform/ExecutablePath.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "modal_hook.h"
#include "temp_dir.h"

namespace {

// The program's application object without its start-up, so an exception that
// leaves an event handler is met as in the program.
class TestApp : public BrenvikApp {
public:
    bool OnInit() override { return true; }
    // The tests keep their own settings and tools.
    int OnExit() override { return wxApp::OnExit(); }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                          << " " << msg.utf8_str();
}

// A fresh HOME, the preferences of a new user there and a clean dialog
// record for each test: nothing one test set is read by the next.
class FreshHome : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        home = std::make_unique<TempDir>();
        setenv("HOME", home->path().c_str(), 1);
        CPreferenceStore& store = CBrenvik::GetPrefs();
        store.SetModified() = json_value();
        LoadUserSettings(store);
        SetPrefs(&store);
        ModalRecorder::Get().Reset();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Every test shares the controller's document: what one left in it
        // (a job's settings, the material chosen) goes with it, and the next
        // meets the document a fresh start makes.
        CBrenvikDoc& doc = *CBrenvik::GetInstance().GetDoc();
        // A job set in the document takes over the earlier job's stock and
        // retract height, as the program's new jobs do: the fresh job's own
        // are given back, or an absurd height or a stock one test left would
        // meet the next (refusing its calculation, moving its view's fit).
        const auto fresh = std::make_shared<CJob>();
        const std::shared_ptr<CStock> freshStock = fresh->GetStock();
        const double freshRetract = fresh->GetRetractHeight();
        doc.SetJob(fresh);
        fresh->SetStock(freshStock);
        fresh->SetRetractHeight(freshRetract);
        doc.SetGeometry(std::make_shared<CPolygonModel2>());
        doc.SetMaterial(ChooseStartMaterial(std::wstring()));
        doc.ClearUndo();
        doc.MarkUnchanged();
        home.reset();
    }

    std::unique_ptr<TempDir> home;
};

// Loads the dialog resources the build staged, as start-up does.
void LoadStagedResources()
{
    wxXmlResource::Get()->InitAllHandlers();
    const std::filesystem::path img = FsPath(GetImgDir());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(img, error))
        if (entry.path().extension() == ".xrc")
            wxXmlResource::Get()->Load(wxString::FromUTF8(entry.path().string()));
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // What the program registers before its start-up does anything.
    RegisterEverything();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "The toolkit could not start (no display?)\n");
        return 1;
    }
    wxTheApp->SetAppName("Brenvik");
    wxInitAllImageHandlers();
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    SetAppDir(ToWide(GetExecutableDir()));
    LoadStagedResources();
    ModalRecorder::Get().Register();
    // The scripted platform answers the library's questions in every test; the
    // one test that checks which platform the controller registers runs alone
    // with the slot left free.
    if (!std::getenv("BRENVIK_TEST_FREE_PLATFORM"))
        ScriptedPlatform::Get();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);

    int result = 1;
    wxTheApp->CallAfter([&] {
        result = RUN_ALL_TESTS();
        wxTheApp->ExitMainLoop();
    });
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
