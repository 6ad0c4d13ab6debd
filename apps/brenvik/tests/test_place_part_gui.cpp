// The part-placing commands for real under the virtual display: the orient
// dialog from its resource, the rotate dialog with its side buttons and typed
// angles (undone through the main window), arrange drawn and picked in a real
// view, and the scale-height and rotate-objects dialogs.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/sstream.h>
#include <wx/toplevel.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <GL/gl.h>

#include "AppFolders.h"
#include "MainFrame.h"
#include "bv/dimension.h"
#include "commands/CMDArrange.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/CommandView.h"
#include "commands/OrientDialog.h"
#include "commands/dlgRotateGeometry.h"
#include "commands/dlgScale.h"
#include "commands/dlgRotateObjects.h"
#include "commands/dlgScaleHeight.h"
#include "commands/XrcDialogResource.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "place_part_fixtures.h"
#include "ui_actions.h"
#include "view/Scene.h"
#include "view_test_canvas.h"

namespace {

// Walks the toolkit's list of top-level windows and returns the first of type T, or null.
// Destroy() on such a window merely queues its deletion, so a dialog that has ended can stay in
// the list for a while. Passing over those being deleted is what lets the tests read null as "the
// dialog is gone".
template <class T>
T* FindTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && !found->IsBeingDeleted())
            return found;
    return nullptr;
}

// Selects the radio button and sends its event, as a click does.
void Choose(wxRadioButton* button)
{
    // SetValue changes the button without sending an event, so the dialog's handler would not run
    // and its size labels would stay as they were if the event were not sent by hand below.
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(1);
    button->ProcessWindowEvent(event);
}

// A missing control gives "(missing)" rather than a null dereference, so a comparison with the
// expected size fails with readable text.
wxString LabelOf(wxWindow* dialog, const char* name)
{
    auto* label = FindXrcControl<wxStaticText>(dialog, name);
    return label ? label->GetLabel() : wxString("(missing)");
}

// Adds the modal recorder to the document fixture. The recorder is shared by the whole process, so
// it is reset on both sides of a test: an answer or message left in it would otherwise reach the
// next one.
class PlacePartGui : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        // Windows destroyed in the test are still waiting for deletion here. They are let go
        // before the base class takes the document down.
        PumpUntilIdleAndDeleted();
        PlacePartDoc::TearDown();
    }
};

// Drives the orient dialog from a callback while the command waits inside it. The box is 20 x 50 x
// 100 mm, so its three sides differ and each size label tells which side is up.
TEST_F(PlacePartGui, OrientDialogPicksFlipsAndEnds)
{
    Load({BoxMesh(Point(0, 0, 0), Point(20, 50, 100))});
    std::vector<std::string> seen;
    bool driven = false;
    // Queued before the command starts, because the command does not return until the dialog has
    // ended. The callback holds the test's locals by reference, so it has to run before the test
    // returns.
    wxTheApp->CallAfter([&] {
        auto* dialog = FindTopLevel<OrientDialog>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitUntilShown(dialog));
        // A failed ASSERT above leaves just the callback, not the test, so this flag tells the
        // code after the command that the dialog was really found and shown.
        driven = true;
        auto* left = FindXrcControl<wxRadioButton>(dialog, "idLeft");
        EXPECT_TRUE(left->GetValue()) << "the first guess is shown";
        // With the left side up the 20 mm X extent is the height, giving 100 x 50 x 20. With the
        // front up, below, it is the 50 mm Y extent, giving 20 x 100 x 50.
        seen.push_back((LabelOf(dialog, "idSizeX") + " " + LabelOf(dialog, "idSizeY") + " " +
                        LabelOf(dialog, "idSizeZ")).utf8_string());

        Choose(FindXrcControl<wxRadioButton>(dialog, "idFront"));
        EXPECT_EQ(LabelOf(dialog, "idSizeZ"), "50.000 mm");
        seen.push_back((LabelOf(dialog, "idSizeX") + " " + LabelOf(dialog, "idSizeY") + " " +
                        LabelOf(dialog, "idSizeZ")).utf8_string());

        // Flip goes to the opposite side, front to back, so the height stays 50 mm. That is the Z
        // size checked on the model once OK has closed the dialog.
        PressButton(dialog, FindXrcControl<wxButton>(dialog, "idFlip")->GetId());
        EXPECT_TRUE(FindXrcControl<wxRadioButton>(dialog, "idBack")->GetValue()) << "the selection follows";
        PressButton(dialog, FindXrcControl<wxButton>(dialog, "idOk")->GetId());
    });
    ASSERT_TRUE(RunCommandJson("orientgeometry", R"({"fileUnitsFixed": true})"));
    EXPECT_TRUE(driven);
    EXPECT_EQ(seen, (std::vector<std::string>{"100.000 mm 50.000 mm 20.000 mm", "20.000 mm 100.000 mm 50.000 mm"}));
    EXPECT_EQ(FindTopLevel<OrientDialog>(), nullptr) << "the dialog is gone";
    EXPECT_FALSE(FindCommand("orientgeometry")->IsRunning());
    const Point size = Model()->GetBoundingBox(true).GetSize();
    EXPECT_NEAR(size.z, 50.0, 1e-4);
    // The stock is refitted to the turned part: its box has to equal the model's exactly.
    EXPECT_EQ(doc->GetJob()->GetStock()->GetBoundingBox(), Model()->GetBoundingBox(true));
    // The side was changed twice in the dialog, yet the whole command is one undo step.
    EXPECT_EQ(doc->GetUndoCount(), 1u);
}

// In inches the labels have four decimals: 100 / 25.4 = 3.9370 and 50.8 / 25.4 = 2.0000. The sizes
// shown are those of the part as loaded, so ending the dialog there turns nothing and no undo step
// is recorded.
TEST_F(PlacePartGui, OrientDialogShowsInches)
{
    SetDisplayMM(false);
    Load({BoxMesh(Point(0, 0, 0), Point(100, 50.8, 20))});
    wxString sizes;
    wxTheApp->CallAfter([&] {
        auto* dialog = FindTopLevel<OrientDialog>();
        ASSERT_NE(dialog, nullptr);
        sizes = LabelOf(dialog, "idSizeX") + " " + LabelOf(dialog, "idSizeY");
        dialog->Hide();  // the close box does the same as OK
    });
    ASSERT_TRUE(RunCommandJson("orientgeometry"));
    EXPECT_EQ(sizes, "3.9370 in 2.0000 in");
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

// Puts a resource of the same dialog name, holding just an OK button, in place of the real one.
// The command must then fail with one message that names the dialog and a control it lacks, and
// must not stay running.
TEST_F(PlacePartGui, AnOrientResourceWithoutAControlNamesIt)
{
    wxXmlResource* resources = wxXmlResource::Get();
    resources->InitAllHandlers();
    const wxString real = wxString(GetImgDir()) + "/orient_dialog.xrc";
    // The real file goes first; both define ORIENT_DIALOG, and a lookup by that name could
    // otherwise still find the real one.
    resources->Unload(real);
    auto* broken = new wxXmlDocument;
    wxStringInputStream text(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="ORIENT_DIALOG"><object class="wxBoxSizer"><orient>wxVERTICAL</orient>
    <object class="sizeritem"><object class="wxButton" name="idOk"><label>OK</label></object></object>
  </object></object>
</resource>)");
    ASSERT_TRUE(broken->Load(text));
    // The resource system owns the document from here and deletes it, so the test must not. The
    // name given is the key for unloading it again.
    ASSERT_TRUE(resources->LoadDocument(broken, "broken_orient.xrc"));

    Load({BoxMesh(Point(0, 0, 0), Point(100, 50, 20))});
    const auto loaded = doc->GetGeometry();
    EXPECT_FALSE(RunCommandJson("orientgeometry"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    const std::wstring message = ModalRecorder::Get().shown[0].message;
    EXPECT_NE(message.find(L"ORIENT_DIALOG"), std::wstring::npos) << message;
    EXPECT_NE(message.find(L"idSizeX"), std::wstring::npos) << message;
    EXPECT_FALSE(FindCommand("orientgeometry")->IsRunning()) << "the command ended";
    EXPECT_EQ(FindTopLevel<OrientDialog>(), nullptr);

    // Later tests in the same process need the real dialog, so the broken one is taken out. The
    // test does not load the real file itself: an empty problem text shows that the program's own
    // code brings it back.
    EXPECT_TRUE(resources->Unload("broken_orient.xrc"));
    CCMDOrientGeometry* command = dynamic_cast<CCMDOrientGeometry*>(FindCommand("orientgeometry"));
    auto* restored = new OrientDialog(nullptr, *command);
    EXPECT_EQ(restored->GetProblem(), "") << "the real resource is back";
    restored->Destroy();
}

// A side button whose picture cannot be loaded falls back to a text label, while one with its
// picture is a bitmap button.
TEST_F(PlacePartGui, ASideButtonWithoutItsPictureSaysItsSide)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons");
    wxButton* missing = MakeSideButton(frame, 10176, "/nonexistent/rotate-left.png", "Left");
    EXPECT_EQ(missing->GetLabel(), "Left");
    wxButton* shown = MakeSideButton(frame, 10177, wxString(GetImgDir()) + "/rotate-right.png", "Right");
    EXPECT_NE(dynamic_cast<wxBitmapButton*>(shown), nullptr);
    EXPECT_TRUE(shown->GetBitmap().IsOk());
    frame->Destroy();

    for (const char* name : {"dlgRotateGeometry", "dlgRotateObjects", "dlgScaleHeight"}) {
        // Makes the dialog from its class name through the toolkit's runtime class information. A
        // class not registered there gives null, which the cast check catches.
        wxObject* made = wxCreateDynamicObject(name);
        EXPECT_NE(dynamic_cast<wxDialog*>(made), nullptr) << name << " is made by its class name";
        delete made;
    }
}

// Runs the rotate command with a real main window, because the test undoes through that window's
// menu handler.
class RotateGui : public PlacePartGui {
protected:
    void SetUp() override
    {
        PlacePartGui::SetUp();
        frame = CreateMainFrame();
        frame->Show();
        ASSERT_TRUE(WaitUntilShown(frame));
    }
    void TearDown() override
    {
        // Asks for the current main window instead of using the stored pointer, which is null if
        // SetUp failed early. It is destroyed before the base TearDown, whose pumping carries out
        // the deletion.
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PlacePartGui::TearDown();
    }
    // Sends the Undo menu event to the frame, so the step goes through the window's handler and
    // not straight to the document.
    void UndoFromTheWindow()
    {
        wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
        frame->ProcessWindowEvent(undo);
    }
    CMainFrame* frame = nullptr;
};

// Runs the command three times: by side button, by typed angle and cancelled. Then it undoes the
// two runs that changed the part.
TEST_F(RotateGui, SideButtonTypedAnglesCancelAndUndo)
{
    const auto model = LoadBoxWithBump(Point(40, 30, 20), Point(0, -1, 0));
    // A clone, because the document's model is turned by the runs below and the final comparison
    // needs the corners as loaded.
    const auto before = std::dynamic_pointer_cast<CPolygonModel2>(model->Clone());
    const auto stockBefore = doc->GetJob()->GetStock();
    std::vector<std::wstring> boxes;
    std::function<void(dlgRotateGeometry*)> act;
    // The driver calls whatever `act` holds when a dialog appears, so each run sets it first. A
    // dialog of another type is taken as a message box: its title is noted and it is closed, which
    // lets the rotate dialog go on.
    DialogDriver driver([&](wxDialog* dialog) {
        if (auto* rotate = dynamic_cast<dlgRotateGeometry*>(dialog)) {
            EXPECT_EQ(rotate->GetId(), 10169);
            EXPECT_EQ(rotate->GetTitle(), "Rotate Geometry");
            act(rotate);
            return;
        }
        boxes.push_back(dialog->GetTitle().ToStdWstring());
        CloseDialog(dialog);
    });

    // The front button brings the bumped front up, whatever was typed.
    act = [](dlgRotateGeometry* dialog) {
        // The 33 must have no effect. With the front up the 30 mm depth stands as the height; a 33
        // degree Z turn made first would give about 40 sin 33 + 30 cos 33 = 47 mm, well over the
        // 31 allowed below.
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(dlgRotateGeometry::ID_ANGLE_Z))->ChangeValue("33");
        ClickWindow(dialog->FindWindow(dlgRotateGeometry::ID_FRONT));
    };
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));
    EXPECT_TRUE(BumpIsOnTop(*Model()));
    EXPECT_LT(Model()->GetObject(0)->GetBounds().GetSize().z, 31.0) << "no Z turn mixed in";

    // Typed angles with OK; an empty field is refused first.
    act = [](dlgRotateGeometry* dialog) {
        auto* x = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(dlgRotateGeometry::ID_ANGLE_X));
        x->ChangeValue("");
        PressButton(dialog, wxID_OK);
        EXPECT_TRUE(dialog->IsModal()) << "an empty angle is refused";
        // 1e400 is beyond the range of a double, which ends near 1.8e308.
        x->ChangeValue("1e400");
        PressButton(dialog, wxID_OK);
        EXPECT_TRUE(dialog->IsModal()) << "so is one too large to be a number";
        x->ChangeValue("-90");
        PressButton(dialog, wxID_OK);
    };
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Error", L"Error"})) << "each refusal was told";
    EXPECT_FALSE(BumpIsOnTop(*Model())) << "turned back to the front";
    // One step for each confirmed run; the two refused entries added none.
    EXPECT_EQ(doc->GetUndoCount(), 2u);

    act = [](dlgRotateGeometry* dialog) {
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(dlgRotateGeometry::ID_ANGLE_Y))->ChangeValue("45");
        PressButton(dialog, wxID_CANCEL);
    };
    EXPECT_FALSE(RunCommandJson("RotateGeometry"));
    EXPECT_EQ(doc->GetUndoCount(), 2u);

    UndoFromTheWindow();
    UndoFromTheWindow();
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    // Corners are compared within a tolerance, but the stock on the next line has to be the very
    // object held before the first run.
    EXPECT_LT(LargestCornerDistance(*Model(), *before), 1e-4);
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
}

// Points the commands at an off-window test view and loads two separate boxes on a 100 x 100 mm
// stock, so that picks and pixels can be checked at known model points.
class ArrangeGui : public PlacePartGui {
protected:
    void SetUp() override
    {
        PlacePartGui::SetUp();
        SetCommandViewEngine(&view.Engine());
        Load({BoxMesh(Point(10, 10, 0), Point(30, 30, 10)), BoxMesh(Point(50, 50, 0), Point(80, 80, 20))});
        doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, 0), Point(100, 100, 30))));
    }
    void TearDown() override
    {
        auto* command = dynamic_cast<CCMDArrange*>(FindCommand("arrange"));
        // A test that stopped halfway leaves the command holding the view's input. It is ended
        // without keeping its moves while the engine is still attached, before the view goes away.
        if (command->IsArranging())
            command->EndArrange(false);
        SetCommandViewEngine(nullptr);
        PlacePartGui::TearDown();
    }
    // The first paint sets the camera, with 10 mm shown around the stock; the second draws the
    // scene through it. PressAt and the pixel checks project with this camera, so they come after
    // this call.
    void PaintScene()
    {
        ASSERT_TRUE(view.Paint([&] {
            view.Engine().ZoomToBox(Point(-10, -10, 0), Point(110, 110, 30));
            view.Engine().CentreOn(Point(50, 50, 0));
        }));
        ASSERT_TRUE(view.Paint([&] { bv::scene::Get().Draw(view.Engine()); }));
    }
    // The view's mouse position (from the top left) where a model point shows.
    ViewMouseEvent PressAt(const Point& p)
    {
        const Pointf w = view.Engine().Project(Pointf(p));
        ViewMouseEvent event;
        event.x = w.x;
        // Project measures y from the bottom edge and the mouse from the top: in this 400 pixel
        // view a projected y of 100 becomes 300.
        event.y = view.Height() - w.y;
        event.leftDown = true;
        event.leftIsDown = true;
        return event;
    }
    // Hands the key straight to the object that holds the view's input, so a command must be
    // arranging when it is called; after it ends that pointer is null.
    bool Key(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_isRepeat = false;
        return view.Engine().GetUICallback()->OnKey(event, true);
    }

    ViewTestCanvas view{400, 400};
};

// The command returns while its dialog stays open, so the test can paint, pick and press keys
// between. The point (95, 95, 0) lies on the stock clear of both boxes, and shows the red square
// until a part is picked.
TEST_F(ArrangeGui, RedSquareBlueCubeMoveAndDone)
{
    ASSERT_TRUE(RunCommandJson("arrange"));
    ASSERT_NE(view.Engine().GetUICallback(), nullptr) << "the command took the view's input";
    PaintScene();
    const Rgb square = view.PixelAt(Point(95, 95, 0));
    EXPECT_GT(square.r, 0.6);
    EXPECT_LT(square.g, 0.3);

    EXPECT_TRUE(view.Engine().GetUICallback()->OnMouse(PressAt(Point(20, 20, 10))));
    PaintScene();
    const Rgb cube = view.PixelAt(Point(20, 20, 6.5));
    EXPECT_GT(cube.b, 0.6);
    EXPECT_LT(cube.r, 0.3);
    // Red has little green in it, so a high green value here means the square is no longer drawn.
    EXPECT_GT(view.PixelAt(Point(95, 95, 0)).g, 0.9) << "the red square is gone";

    EXPECT_TRUE(Key(WXK_RIGHT));
    auto* command = dynamic_cast<CCMDArrange*>(FindCommand("arrange"));
    PressButton(command->GetDialog(), dlgArrange::ID_DONE);
    EXPECT_FALSE(command->IsRunning());
    EXPECT_EQ(view.Engine().GetUICallback(), nullptr);
    // One press of Right moved the picked box 5 mm, from 10 to 15; the other box stays at 50.
    EXPECT_NEAR(Model()->GetObject(0)->GetBounds().GetMin().x, 15.0, 1e-4);
    EXPECT_NEAR(Model()->GetObject(1)->GetBounds().GetMin().x, 50.0, 1e-4);
}

TEST_F(ArrangeGui, EscapeLeavesTheModelBitForBit)
{
    std::vector<std::shared_ptr<bvPolygonObject>> before;
    // Separate copies, so that the keys pressed below cannot change what the result is compared
    // with.
    for (const auto& object : Model()->GetObjects())
        before.push_back(MakePolygonObject(*object));
    ASSERT_TRUE(RunCommandJson("arrange"));
    PaintScene();
    // The middle of the second box's top face, which spans 50 to 80 in X and Y at height 20.
    EXPECT_TRUE(view.Engine().GetUICallback()->OnMouse(PressAt(Point(65, 65, 20))));
    EXPECT_TRUE(Model()->GetObject(1)->IsSelected());
    EXPECT_TRUE(Key('Z'));
    EXPECT_TRUE(Key(WXK_LEFT));
    EXPECT_TRUE(Key(WXK_ESCAPE));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(SameTriangles(*Model()->GetObject(i), *before[static_cast<std::size_t>(i)]));
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

// The range is 2 to 10, so its middle is 6. Typing the size 4 keeps that middle and gives 4 to 8.
// A top of 12 then gives 12 - 4 = 8, and an emptied bottom counts as zero in the size shown, 12 -
// 0 = 12.
TEST_F(PlacePartGui, ScaleHeightKeepsTheMiddleAndReadsItsFields)
{
    auto* dialog = new dlgScaleHeight(nullptr, wxID_ANY, "Scale Height");
    EXPECT_EQ(dialog->FindWindow(dlgScaleHeight::ID_SIZE)->GetSize().x, dialog->FromDIP(60));
    std::vector<wxString> after;
    DialogDriver driver([&](wxDialog*) {
        EXPECT_EQ(dialog->maxZBefore->GetLabel(), "10.0000 mm");
        EXPECT_EQ(dialog->sizeBefore->GetLabel(), "8.0000 mm");
        EXPECT_EQ(dialog->minZText->GetValue(), "2.0000");
        ASSERT_TRUE(FocusWindow(dialog->sizeText));
        dialog->sizeText->SelectAll();
        TypeText("4");
        // The typed key arrives through the event queue, so the other fields are not read until
        // the text is there.
        EXPECT_TRUE(WaitFor([&] { return dialog->sizeText->GetValue() == "4"; }));
        after = {dialog->maxZText->GetValue(), dialog->sizeText->GetValue(), dialog->minZText->GetValue()};
        // SetValue sends a text event, as typing does, so the size is worked out again;
        // ChangeValue would leave it as it was.
        dialog->maxZText->SetValue("12");
        after.push_back(dialog->sizeText->GetValue());
        dialog->minZText->SetValue("");
        after.push_back(dialog->sizeText->GetValue());
        PressButton(dialog, wxID_OK);
    });
    double newMin = 2, newMax = 10;
    EXPECT_EQ(dialog->EditZRange(Dimension(1, 2.0), Dimension(1, 10.0), newMin, newMax), wxID_OK);
    EXPECT_EQ(after, (std::vector<wxString>{"8.0000", "4", "4.0000", "8.0000", "12.0000"}));
    EXPECT_EQ(newMax, 12.0);
    EXPECT_EQ(newMin, 2.0) << "an empty bottom leaves the caller's value";
    dialog->Destroy();
}

// ShowModal has to return the id of the button pressed. A new dialog has its axis list empty, so
// whoever shows it fills in the axes.
TEST_F(PlacePartGui, RotateObjectsEndsWithItsButtons)
{
    for (int id : {wxID_OK, wxID_CANCEL}) {
        auto* dialog = new dlgRotateObjects(nullptr, wxID_ANY, "Rotate Objects");
        EXPECT_NE(dialog->FindWindow(dlgRotateObjects::ID_AXIS), nullptr);
        EXPECT_NE(dialog->FindWindow(dlgRotateObjects::ID_ANGLE), nullptr);
        EXPECT_EQ(dialog->axis->GetCount(), 0u);
        DialogDriver driver([id](wxDialog* shown) { PressButton(shown, id); });
        EXPECT_EQ(dialog->ShowModal(), id);
        dialog->Destroy();
    }
}

TEST_F(PlacePartGui, TheScaleDialogsControlsAsTheDialogFindsThem)
{
    CdlgScale dialog;
    // Calls the base class's Create by name, so that just a bare window exists and CreateControls
    // can be tried by itself.
    ASSERT_TRUE(dialog.wxDialog::Create(nullptr, wxID_ANY, "Scale"));
    wxSizer* sizer = dialog.CreateControls(true, true);
    EXPECT_EQ(dialog.GetSizer(), sizer) << "with setSizer the sizer is the dialog's";
    for (int id : {CdlgScale::kXId, CdlgScale::kYId, CdlgScale::kZId}) {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
        ASSERT_NE(field, nullptr) << id;
        EXPECT_EQ(field->GetValue(), "") << id;
        EXPECT_EQ(field->GetSize().x, dialog.FromDIP(80)) << id;
        EXPECT_TRUE(field->IsSingleLine());
    }
    auto* uniform = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CdlgScale::kUniformId));
    ASSERT_NE(uniform, nullptr);
    EXPECT_EQ(uniform->GetLabel(), "Uniform");
    EXPECT_TRUE(uniform->GetValue());
    // FindWindow returns a single window for an id, so labels that share one have to be counted
    // among the children.
    int labels = 0;
    for (wxWindow* child : dialog.GetChildren())
        labels += child->GetId() == CdlgScale::kAxisLabelId;
    EXPECT_EQ(labels, 3) << "the axis labels share one id";
    EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    dialog.Destroy();
}

}  // namespace
