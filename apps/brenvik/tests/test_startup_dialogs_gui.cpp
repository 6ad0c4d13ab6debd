// The questions the program asks when it first starts come up over the main
// window: each is parented to it and opens only once the window is on the
// screen, also where a window manager makes the toolkit map the window late.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "Brenvik.h"
#include "MainFrame.h"
#include "MainWindowStartup.h"
#include "PreferenceStore.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "recording_command.h"
#include "ui_actions.h"

// Last: the X headers define names (None, Bool) that the project's headers use.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

GdkAtom Atom(const char* name) { return gdk_atom_intern(name, FALSE); }

// A window manager as far as the toolkit can tell: the root window names a
// supporting window and lists the request for frame sizes, which nobody
// answers. The toolkit then maps a newly shown top-level window only after it
// has given up waiting for the answer, as it maps it only after the answer
// under a real window manager.
class PretendWindowManager {
public:
    PretendWindowManager()
    {
        GdkWindow* root = gdk_get_default_root_window();
        GdkWindowAttr attributes{};
        attributes.wclass = GDK_INPUT_ONLY;
        attributes.window_type = GDK_WINDOW_CHILD;
        attributes.width = 1;
        attributes.height = 1;
        check = gdk_window_new(root, &attributes, 0);
        const gulong id = gdk_x11_window_get_xid(check);
        for (GdkWindow* window : {check, root})
            gdk_property_change(window, Atom("_NET_SUPPORTING_WM_CHECK"), Atom("WINDOW"), 32, GDK_PROP_MODE_REPLACE,
                                reinterpret_cast<const guchar*>(&id), 1);
        const GdkAtom supported[] = {Atom("_NET_REQUEST_FRAME_EXTENTS"), Atom("_NET_FRAME_EXTENTS")};
        gdk_property_change(root, Atom("_NET_SUPPORTED"), Atom("ATOM"), 32, GDK_PROP_MODE_REPLACE,
                            reinterpret_cast<const guchar*>(supported), 2);
        gdk_display_flush(gdk_display_get_default());
    }
    ~PretendWindowManager()
    {
        GdkWindow* root = gdk_get_default_root_window();
        gdk_property_delete(root, Atom("_NET_SUPPORTED"));
        gdk_property_delete(root, Atom("_NET_SUPPORTING_WM_CHECK"));
        gdk_window_destroy(check);
        gdk_display_flush(gdk_display_get_default());
    }

private:
    GdkWindow* check = nullptr;
};

bool OnScreen(wxWindow* window)
{
    GdkWindow* shown = gtk_widget_get_window(window->GetHandle());
    return shown && gdk_window_is_viewable(shown);
}

struct Asked {
    wxString title;
    bool overMainWindow;
    bool mainWindowOnScreen;
};

class StartupDialogsGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
        GetController().GetDoc()->SetGeometry(std::make_shared<CPolygonModel2>());
        GetController().GetDoc()->SetJob(std::make_shared<CJob>());
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdleAndDeleted();
        AppTest::TearDown();
    }
};

TEST_F(StartupDialogsGui, TheFirstQuestionsOpenOverTheMainWindowOnceItIsOnTheScreen)
{
    // The demo part and the tools are left out: the questions are what counts here.
    Recorder open("open_stl_file"), fit("FitToWindow"), tools("add_default_tools");
    CBrenvik::GetPrefs().SetInt("UpdateCounter", 5);
    std::vector<Asked> asked;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        CMainFrame* frame = GetMainFrame();
        asked.push_back({dialog->GetTitle(), frame && dialog->GetParent() == frame, frame && OnScreen(frame)});
        CloseDialog(dialog);
    };
    PretendWindowManager manager;
    ASSERT_NE(BringUpMainWindow(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[0].title, "Select Units");
    EXPECT_EQ(asked[1].title, "Welcome to Brenvik");
    for (const Asked& question : asked) {
        SCOPED_TRACE(question.title);
        EXPECT_TRUE(question.overMainWindow);
        EXPECT_TRUE(question.mainWindowOnScreen);
    }
}

}  // namespace
