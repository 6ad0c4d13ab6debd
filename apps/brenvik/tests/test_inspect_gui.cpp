// The inspection with real windows: the margin question in the real message
// box, the real "Calculate Setup" display cancelled by its button and left to
// finish, and the modeless inspect dialog driven through its controls, with
// the view's pixels read back.

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/xrc/xmlres.h>

#include <gtk/gtk.h>

#include "PopupProgressBar.h"
#include "commands/InspectDialog.h"
#include "dialog_driver.h"
#include "bv/str.h"
#include "inspect_test_support.h"
#include "temp_dir.h"
#include "ui_actions.h"
#include "view/Scene2.h"
#include "view_test_canvas.h"
#include "window_doors.h"

namespace {

// Works the inspection through its actual windows and checks the controls, the command's state and
// the painted pixels against each other. Helpers find the progress dialog, look controls up by
// their XRC name and send them events, pumping the event loop so that handlers have run before
// anything is checked. The fixture puts each cut through the middle of the stock, which makes the
// pixels to look at computable. A test starts the command by name and acts on the open dialog;
// TearDown closes a dialog still open at the end.
wxGenericProgressDialog* OpenProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window))
            if (!window->IsBeingDeleted())
                return dialog;
    return nullptr;
}

template <class T>
T* Control(wxWindow* dialog, const char* name)
{
    // Null both when no such control exists and when it is of another type, so callers assert the
    // pointers before using them.
    return dynamic_cast<T*>(dialog->FindWindow(wxXmlResource::GetXRCID(name)));
}

void SendCommand(wxWindow* control, wxEventType type, int value)
{
    // Check, SetValue and SetSelection change a control from code without sending an event, so the
    // dialog would not notice. This sends the event a click would have caused.
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // What the number means depends on the event: the row of a check list, the state of a check
    // box or the chosen entry of a choice.
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
    PumpUntilIdle();
}

bool IsGreen(const Rgb& c) { return c.g > 0.6 && c.r < 0.4 && c.b < 0.4; }
bool IsDarkGrey(const Rgb& c)
{
    // Grey means three channels within 0.05 of each other. The lower bound keeps black out and the
    // upper one light greys, while shading may still move the simulation's 0.25 up or down.
    return c.r < 0.6 && c.r > 0.05 && std::abs(c.r - c.g) < 0.05 && std::abs(c.g - c.b) < 0.05;
}

class InspectGui : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        // The services that tests install are locals of the test body and are gone by now, so the
        // pointer is cleared before pressing Done runs any more of the command.
        CCMDInspectToolpath::SetServices(nullptr);
        // A test may end with the dialog open, by design or at a failed assertion. Done also ends
        // the inspection, which would otherwise refuse the next test's start.
        if (InspectDialog* dialog = GetOpenInspectDialog())
            PressButton(dialog, wxXmlResource::GetXRCID("idDone"));
        // Closing a window only schedules its deletion, so the loop runs until that has happened,
        // before the base fixture is taken down.
        PumpUntilIdleAndDeleted();
        OperationCommandTest::TearDown();
    }
    // The setup's stock in its program-zero coordinates.
    static BoundingBox StockBox(int setup)
    {
        return Setup(setup).GetStock()->GetBoundingBox(Setup(setup).GetProgramZero().GetFrame());
    }
    // A feed along X through the middle of the stock, 1 mm into it.
    static MoveList MiddleLine(int setup)
    {
        const BoundingBox box = StockBox(setup);
        const float y = static_cast<float>((box.min.y + box.max.y) / 2);
        const float z = static_cast<float>(box.max.z - 1);
        // Starts and ends 2 mm inside the stock.
        return LineMoves(Pointf(static_cast<float>(box.min.x + 2), y, z),
                         Pointf(static_cast<float>(box.max.x - 2), y, z));
    }
    // With a 10 mm tool, above the 8 mm margin.
    std::shared_ptr<TestOp3D> AddLineOp(int setup, const std::wstring& name)
    {
        auto op = MovesOp(MiddleLine(setup), name, 10.0);
        Setup(setup).AddOp(op);
        return op;
    }
    static cam_setup& Setup(int i) { return *job().GetSetup(i); }
    static CCMDInspectToolpath& Inspect() { return *GetInspectCommand(); }

    // The scene's objects as the view draws them, seen from above over the stock.
    void PaintScene(ViewTestCanvas& view)
    {
        // Taken without a frame, unlike StockBox: the camera needs the stock where it lies in the
        // world, not in a setup's coordinates.
        const BoundingBox box = job().GetStock()->GetBoundingBox();
        // The document's stock sets the depth range; the first paint gives the
        // engine its size, which the zoom needs.
        view.Engine().SetDocumentSource([] { return CBrenvik::GetInstance().GetDoc(); });
        ASSERT_TRUE(view.Paint([] {}));
        view.Engine().CentreOn((box.min + box.max) * 0.5);
        view.Engine().ZoomToBox(box.min, box.max);
        ASSERT_TRUE(view.Paint([&] { scene2::object_table::Get().Draw(view.Engine()); }));
    }
    // Some pixel within a few tenths of a millimetre of the point matches.
    static bool AnyNear(ViewTestCanvas& view, const Point& world, bool (*match)(const Rgb&))
    {
        // The path runs along X and is drawn as a thin line, so the search is fine across it, in
        // steps of 0.05 mm, and coarser along it, in steps of 0.2 mm.
        for (double dy = -0.4; dy <= 0.4; dy += 0.05)
            for (double dx = -0.4; dx <= 0.4; dx += 0.2)
                if (match(view.PixelAt(world + Point(dx, dy, 0))))
                    return true;
        return false;
    }
};

TEST_F(InspectGui, CalculationCancelledByItsButtonThenLeftToFinish)
{
    prefs.SetBool("DisplayMM", true);
    auto op = AddLineOp(0, L"line");
    // The generator waits at a gate; once it is there, the real display's
    // Cancel button is pressed at the display's next poll.
    std::atomic<bool> atGate{false};
    op->generator = [&atGate](TestOp3D& self, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                              bv::progress& progress) {
        self.moves = MiddleLine(0);
        atGate = true;
        GatedOp::WaitForCancel(progress);
        return !progress.IsCancelled();
    };
    InspectServices services;
    bool pressed = false;
    services.makeProgress = [&](std::wstring title) -> std::shared_ptr<bvProgressBar> {
        // Wraps the actual popup display, so the button pressed is the one a user would see; the
        // wrapper only adds the check made at each poll.
        return std::make_shared<PressingBar>(CPopupProgressBar::Create(title), [&] {
            // Before the gate a cancel could come too early to test an interrupted generator;
            // after the first press there is nothing more to do.
            if (!atGate || pressed)
                return;
            wxGenericProgressDialog* dialog = OpenProgressDialog();
            if (dialog && dialog->GetTitle() == "Calculate Setup") {
                PressButton(dialog, wxID_CANCEL);
                pressed = true;
            }
        });
    };
    CCMDInspectToolpath::SetServices(&services);
    // The margin question is answered No in the real box.
    std::vector<std::wstring> questions;
    DialogDriver answerNo([&](wxDialog* dialog) {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        // Any other dialog is closed, so that an unexpected one fails the checks below and does
        // not leave the test waiting in a modal loop.
        if (!box)
            return CloseDialog(dialog);
        questions.push_back(box->GetMessage().ToStdWstring());
        // Sends the GTK dialog the response its No button gives, so the box returns from its modal
        // loop as it would after a click.
        gtk_dialog_response(GTK_DIALOG(box->m_widget), GTK_RESPONSE_NO);
    });
    EXPECT_FALSE(RunCommandJson("InspectToolpath"));
    EXPECT_TRUE(pressed);
    // The generator had already set its moves when the cancel came; they must not count as a
    // finished toolpath.
    EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_FALSE(Inspect().IsRunning());
    EXPECT_EQ(GetOpenInspectDialog(), nullptr);
    ASSERT_EQ(questions.size(), 1u);
    // The 10 mm tool is larger than the 8 mm margin, so the question names 10 as the new value.
    EXPECT_NE(questions[0].find(L" 10.000 mm?"), std::wstring::npos);
    // No keeps the margin, so the next run may ask again; answerNo is still in place to reply.
    EXPECT_NEAR(job().GetMachiningMargin(), 8.0, 1e-9);

    // The same moves without the gate, so that this run can end by itself.
    op->generator = [](TestOp3D& self, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                       bv::progress&) {
        self.moves = MiddleLine(0);
        return true;
    };
    // With no services set, the command goes back to its own display, which nobody cancels this
    // time.
    CCMDInspectToolpath::SetServices(nullptr);
    EXPECT_TRUE(RunCommandJson("InspectToolpath"));
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_TRUE(Inspect().IsRunning());
    EXPECT_NE(GetOpenInspectDialog(), nullptr);
}

TEST_F(InspectGui, TheDialogDrivesDisplaySimulationSavingAndDone)
{
    LoadBox(true);
    // Raised to the tool's 10 mm: a margin equal to the largest tool brings no question, and no
    // box holds up the start.
    job().SetMachiningMargin(10.0);
    auto first = AddLineOp(0, L"first");
    auto second = AddLineOp(0, L"second");
    auto disabled = AddLineOp(0, L"disabled");
    disabled->SetEnabled(false);
    AddLineOp(1, L"bottom");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    InspectDialog* dialog = GetOpenInspectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    auto* list = Control<wxCheckListBox>(dialog, "idList");
    auto* setup = Control<wxChoice>(dialog, "idSetup");
    auto* rapids = Control<wxCheckBox>(dialog, "idShowRapids");
    auto* geometry = Control<wxCheckBox>(dialog, "idShowGeometry");
    auto* simulate = Control<wxButton>(dialog, "idSimulate");
    ASSERT_TRUE(list && setup && rapids && geometry && simulate);
    // The disabled operation gets no row, and the bottom one is listed only when its setup is
    // chosen.
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "first (0.0 minutes)");
    EXPECT_TRUE(list->IsChecked(0) && list->IsChecked(1));
    EXPECT_EQ(setup->GetCount(), 2u);
    EXPECT_EQ(Inspect().GetFeedIds().size(), 2u);

    ViewTestCanvas view(400, 300);
    PaintScene(view);
    const ProgramZero zero = Setup(0).GetProgramZero();
    const BoundingBox box = StockBox(0);
    const Point middle = (box.min + box.max) * 0.5;
    // MiddleLine's height, 1 mm below the stock top, carried from the setup's coordinates into the
    // world, where the view looks up its pixels.
    const Point onPath = zero.GetFrame().Transform(Point(middle.x, middle.y, box.max.z - 1));
    // Beside the 10 mm cut, on the stock's top.
    const Point uncut = zero.GetFrame().Transform(Point(middle.x, box.min.y + 1.5, box.max.z));
    EXPECT_TRUE(AnyNear(view, onPath, IsGreen));

    // Untick a row: its paths leave at once.
    list->Check(0, false);
    // The event tells the dialog which row changed; Check alone would leave the operation
    // selected.
    SendCommand(list, wxEVT_CHECKLISTBOX, 0);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_EQ(Inspect().GetFeedIds().size(), 1u);
    rapids->SetValue(false);
    SendCommand(rapids, wxEVT_CHECKBOX, 0);
    EXPECT_TRUE(Inspect().GetRapidIds().empty());
    rapids->SetValue(true);
    SendCommand(rapids, wxEVT_CHECKBOX, 1);
    // One and not two: the first operation is still unticked, and showing rapids again must not
    // bring its paths back.
    EXPECT_EQ(Inspect().GetRapidIds().size(), 1u);

    // Simulate: dark grey stock where the stock lies, away from the cut.
    geometry->SetValue(false);
    SendCommand(geometry, wxEVT_CHECKBOX, 0);
    PressButton(dialog, wxXmlResource::GetXRCID("idSimulate"));
    PumpUntilIdle();
    EXPECT_TRUE(geometry->GetValue());
    EXPECT_EQ(simulate->GetLabelText(), "Hide Simulation");
    ASSERT_NE(Inspect().GetSimulationId(), scene2::kNoObject);
    scene2::object_info info;
    ASSERT_TRUE(scene2::object_table::Get().GetInfo(Inspect().GetSimulationId(), info));
    EXPECT_TRUE(SameColor(info.color, GLColor(0.25f, 0.25f, 0.25f, 1)));
    // Painted again because the view holds the picture from before the simulation was in the
    // scene.
    PaintScene(view);
    EXPECT_TRUE(IsDarkGrey(view.PixelAt(uncut))) << view.PixelAt(uncut).r;
    // The same button takes the simulation away again: its label goes back and the scene object is
    // dropped.
    PressButton(dialog, wxXmlResource::GetXRCID("idSimulate"));
    PumpUntilIdle();
    EXPECT_EQ(simulate->GetLabelText(), "Simulate Toolpath");
    EXPECT_EQ(Inspect().GetSimulationId(), scene2::kNoObject);

    // Change to the bottom setup of the flip job.
    setup->SetSelection(1);
    SendCommand(setup, wxEVT_CHOICE, 1);
    EXPECT_EQ(Inspect().GetSelectedSetup(), 1);
    // The choice refills the list with the bottom setup's single operation and redraws the paths
    // to match.
    ASSERT_EQ(list->GetCount(), 1u);
    // Only the name is compared, since the row goes on with the time.
    EXPECT_EQ(list->GetString(0).substr(0, 6), "bottom");
    EXPECT_EQ(Inspect().GetFeedIds().size(), 1u);

    // Save through the toolkit's save dialog into a temporary folder.
    TempDir folder;
    std::vector<std::string> chosen = {folder / "top.ngc", folder / "bottom.ngc"};
    std::vector<wxString> messages;
    auto saveDialog = MakeToolkitSaveDialog([&](wxFileDialog& shown) {
        // Stored before the path is set, so size() - 1 is the index of this prompt: the first
        // takes top.ngc and the second bottom.ngc.
        messages.push_back(shown.GetMessage());
        shown.SetPath(wxString::FromUTF8(chosen[messages.size() - 1]));
        shown.EndModal(wxID_OK);
    });
    prefs.SetString("LastSavePath", ToWide(folder.path().string()));
    InspectServices services;
    services.saveDialog = saveDialog.get();
    // Set while the dialog is already open; the save still uses them, so they are looked up when
    // saving and not kept from the start.
    CCMDInspectToolpath::SetServices(&services);
    PressButton(dialog, wxXmlResource::GetXRCID("idSave"));
    PumpUntilIdle();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Top Setup");
    EXPECT_EQ(messages[1], "Bottom Setup");
    for (const std::string& path : chosen) {
        // Gathers what the folder holds and what the command said, so that a missing file explains
        // itself in the failure text.
        std::string listing;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            listing += entry.path().filename().string() + " ";
        for (const auto& said : platform().shown)
            listing += "\n" + ToUtf8(said.message);
        EXPECT_TRUE(std::filesystem::exists(path)) << path << ": " << listing;
    }

    PressButton(dialog, wxXmlResource::GetXRCID("idDone"));
    // The dialog is deleted from the event loop, so it has to run before the pointer can be
    // expected to be null.
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(GetOpenInspectDialog(), nullptr);
    EXPECT_FALSE(Inspect().IsRunning());
    // Unticked earlier in this test; Done selects it again, so the job leaves the inspection as it
    // came in.
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(Inspect().GetFeedIds().empty());
}

TEST_F(InspectGui, SavingWithAnEmptyPostFolderSaysWhyNothingIsWritten)
{
    LoadBox(true);
    job().SetMachiningMargin(10.0);
    AddLineOp(0, L"top");
    AddLineOp(1, L"bottom");
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    InspectDialog* dialog = GetOpenInspectDialog();
    ASSERT_NE(dialog, nullptr);

    TempDir posts;  // there, but without a single definition
    // A file that is not a definition, so the folder is neither missing nor empty and the scan
    // still finds nothing to use.
    posts.Write("readme.txt", "no definitions here");
    TempDir folder;
    int prompts = 0;
    auto saveDialog = MakeToolkitSaveDialog([&](wxFileDialog& shown) {
        ++prompts;
        // Would give the save a place to write if a prompt did come up, so the empty folder
        // checked below means something.
        shown.SetPath(wxString::FromUTF8(folder / "part"));
        shown.EndModal(wxID_OK);
    });
    InspectServices services;
    services.saveDialog = saveDialog.get();
    services.postsFolder = ToWide(posts.path().string()) + L"/";
    CCMDInspectToolpath::SetServices(&services);
    platform().shown.clear();
    PressButton(dialog, wxXmlResource::GetXRCID("idSave"));
    PumpUntilIdle();
    // Said once for the save, not once per setup, and no prompt that could not end in a file.
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No post configuration specified - Toolpath canceled\n");
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // A save that could not be done leaves the inspection open, so the user can go on from there.
    EXPECT_TRUE(Inspect().IsRunning());
}

TEST_F(InspectGui, TheCloseBoxEndsTheInspectionAsDoneDoes)
{
    AddLineOp(0, L"line");
    job().SetMachiningMargin(10.0);
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    InspectDialog* dialog = GetOpenInspectDialog();
    ASSERT_NE(dialog, nullptr);
    // Sends the window's close event, the way the close box does, without going through the Done
    // button.
    dialog->Close();
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(GetOpenInspectDialog(), nullptr);
    EXPECT_FALSE(Inspect().IsRunning());
    EXPECT_TRUE(Inspect().GetFeedIds().empty());
}

// Escape in the window ends the inspection whatever was done there before and
// wherever its focus is. A modal progress display disables the window while it
// is up, which takes the focus from the button that was pressed.
TEST_F(InspectGui, EscapeEndsTheInspectionInEveryState)
{
    LoadBox(true);
    job().SetMachiningMargin(10.0);
    auto top = AddLineOp(0, L"top");
    AddLineOp(1, L"bottom");
    TempDir folder;
    // Numbers the files, so the two setups of one save go to part1.ngc and part2.ngc and do not
    // overwrite each other.
    int saved = 0;
    auto saveDialog = MakeToolkitSaveDialog([&](wxFileDialog& shown) {
        ++saved;
        shown.SetPath(wxString::FromUTF8(folder / ("part" + std::to_string(saved) + ".ngc")));
        shown.EndModal(wxID_OK);
    });
    InspectServices services;
    services.saveDialog = saveDialog.get();
    CCMDInspectToolpath::SetServices(&services);

    struct Case {
        const char* name;
        const char* focus;  // the control that has the focus, if any
        int presses;        // times the focused button is pressed first
    };
    // The first run calculates the toolpaths before the window opens.
    const Case cases[] = {
        {"just opened after the calculation", nullptr, 0},
        {"after Save Toolpaths", "idSave", 1},
        {"after a simulation", "idSimulate", 1},
        {"after the simulation is hidden again", "idSimulate", 2},
        {"focus on the list", "idList", 0},
        {"focus on the setup choice", "idSetup", 0},
        {"focus on the model box", "idShowGeometry", 0},
        {"focus on the rapids box", "idShowRapids", 0},
        {"focus on Done", "idDone", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the command runs, because afterwards the toolpaths are current in every
        // case.
        const bool calculates = top->NeedsCalculation();
        ASSERT_TRUE(RunCommandJson("InspectToolpath"));
        InspectDialog* dialog = GetOpenInspectDialog();
        ASSERT_NE(dialog, nullptr);
        // A window that is not on the screen yet cannot take the focus or the key.
        ASSERT_TRUE(WaitUntilShown(dialog));
        // Holds only while this case is the first in the table: later runs find the toolpaths
        // current and open without a calculation.
        if (!c.focus)
            EXPECT_TRUE(calculates);
        if (c.focus) {
            const int id = wxXmlResource::GetXRCID(c.focus);
            ASSERT_NE(dialog->FindWindow(id), nullptr);
            // Brings the dialog to the front first, so that the control inside it can get the
            // keyboard focus.
            dialog->Raise();
            ASSERT_TRUE(FocusWindow(dialog->FindWindow(id)));
            const int savedBefore = saved;
            for (int i = 0; i < c.presses; ++i) {
                PressButton(dialog, id);
                PumpUntilIdle();
            }
            // One press prompts once for each of the two setups.
            if (std::string(c.focus) == "idSave")
                EXPECT_EQ(saved, savedBefore + 2);
            // The button toggles: one press leaves a simulation in the scene, a second takes it
            // out again.
            if (std::string(c.focus) == "idSimulate")
                EXPECT_EQ(Inspect().GetSimulationId() != scene2::kNoObject, c.presses == 1);
        }
        TypeKeyInto(dialog, WXK_ESCAPE);
        // The key is handled in the event loop, so the test waits for the window to go and does
        // not look just once.
        EXPECT_TRUE(WaitFor([] { return GetOpenInspectDialog() == nullptr; })) << "Escape closed the window";
        EXPECT_FALSE(Inspect().IsRunning());
        // If Escape left the window open, Done closes it, so that one failing case does not make
        // the following ones fail at their start.
        if (InspectDialog* left = GetOpenInspectDialog())
            PressButton(left, wxXmlResource::GetXRCID("idDone"));
        PumpUntilIdleAndDeleted();
    }
}

}  // namespace
