// "RotateGeometry" headless: the angles answered by a script standing in for
// the dialog; the turns, the stock, the one undo step and the refusals.

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "brenvik/ReliefModel.h"
#include "command_fixtures.h"
#include "commands/CMDRotateGeometry.h"
#include "modal_hook.h"
#include "place_part_fixtures.h"

namespace {

// Runs the "RotateGeometry" command with its angle prompt replaced by a lambda that hands over
// `answer` and counts its calls in `asked`. An empty `answer` plays the part of Cancel. The tests
// load a small model, run the command and compare the corners with a snapshot or an expected copy.
// They also check that the stock and the undo list follow the turn, or stay as they were when it
// is refused.
class RotateGeometry : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        ModalRecorder::Get().Reset();
        SetRotateAnglesPrompt([this](RotateAngles& a) {
            ++asked;
            if (!answer)
                return false;
            a = *answer;
            return true;
        });
    }
    void TearDown() override
    {
        // The prompt holds `this`, so it is taken out before the fixture goes.
        SetRotateAnglesPrompt({});
        ModalRecorder::Get().Reset();
        PlacePartDoc::TearDown();
    }
    // The command turns the model object in place, so a test needs a clone to remember the corners
    // from before.
    std::shared_ptr<CPolygonModel2> Snapshot() { return std::dynamic_pointer_cast<CPolygonModel2>(Model()->Clone()); }

    std::optional<RotateAngles> answer;
    int asked = 0;
};

TEST_F(RotateGeometry, EachSideButtonsAnglesBringItsSideUp)
{
    struct Case {
        RotateAngles angles;
        Point side;
    };
    // The cases fix the sign of the turns: 90 about X is expected to bring up the side facing -Y,
    // and 90 about Y the side facing +X.
    const Case cases[] = {{{180, 0, 0}, {0, 0, -1}},
                          {{90, 0, 0}, {0, -1, 0}},
                          {{-90, 0, 0}, {0, 1, 0}},
                          {{0, -90, 0}, {-1, 0, 0}},
                          {{0, 90, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        LoadBoxWithBump(Point(40, 30, 20), c.side);
        answer = c.angles;
        ASSERT_TRUE(RunCommandJson("RotateGeometry"));
        EXPECT_TRUE(BumpIsOnTop(*Model())) << c.side.x << "," << c.side.y << "," << c.side.z;
        // A turn moves corners that faces share; if they came apart, the mesh would no longer be
        // closed.
        for (const auto& object : Model()->GetObjects())
            EXPECT_TRUE(IsClosedMesh(*object));
        EXPECT_EQ(doc->GetJob()->GetStock()->GetBoundingBox(), Model()->GetBoundingBox(true))
            << "the stock is fitted to the turned part";
    }
}

TEST_F(RotateGeometry, ZTurnsFirstAboutTheStockCentreAndOneUndoGivesAllBack)
{
    const auto model = Load({BoxMesh(Point(0, 0, 0), Point(40, 30, 20))});
    // A stock off centre shows which centre is used.
    doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(-10, 0, 0), Point(60, 50, 30))));
    const auto stockBefore = doc->GetJob()->GetStock();
    const Point zeroBefore = doc->GetJob()->GetProgramZero();
    const auto before = Snapshot();
    RecordingWindow window;

    answer = RotateAngles{90, 0, 90};
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));

    auto expected = std::dynamic_pointer_cast<CPolygonModel2>(before->Clone());
    // The middle of the stock: (-10 + 60) / 2 = 25, 50 / 2 = 25, 30 / 2 = 15. The box's own centre
    // is (20, 15, 10), so a turn about that one would be noticed.
    const Point centre(25, 25, 15);
    // Turns do not commute: X before Z would put the corners elsewhere. The Y angle is 0 and needs
    // no step here.
    expected->RotateZ(centre, 90);
    expected->RotateX(centre, 90);
    EXPECT_LT(LargestCornerDistance(*Model(), *expected), 1e-4);
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"Rotate");
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "undo"), window.calls.end());

    ASSERT_TRUE(doc->Undo());
    // This compares pointers: undo has to put back the same stock object, not an equal one.
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore) << "the very stock from before";
    EXPECT_EQ(doc->GetJob()->GetProgramZero(), zeroBefore);
    EXPECT_LT(LargestCornerDistance(*Model(), *before), 1e-4) << "within single-precision rounding";
    EXPECT_EQ(Model(), model);
}

TEST_F(RotateGeometry, AllAnglesZeroTurnsNothingYetEndsAsARun)
{
    Load({BoxMesh(Point(0, 0, 0), Point(40, 30, 20))});
    const auto before = Snapshot();
    const auto stockBefore = doc->GetJob()->GetStock();
    RecordingWindow window;
    answer = RotateAngles{0, 0, 0};
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));
    // No tolerance here: with no turn made, the corners must not pass through any arithmetic.
    EXPECT_EQ(LargestCornerDistance(*Model(), *before), 0.0);
    EXPECT_EQ(doc->GetJob()->GetStock(), stockBefore);
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    // The window gets its "undo" call although no step was added to the list.
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "undo"), window.calls.end());
}

TEST_F(RotateGeometry, AFullTurnIsStillAStepAndTheSixteenthDropsTheOldest)
{
    Load({BoxMesh(Point(0, 0, 0), Point(40, 30, 20))});
    const auto before = Snapshot();
    std::vector<std::shared_ptr<undo::bvUndo>> older;
    // Fifteen steps fill the list. The command's own is the sixteenth, so record 0 becomes
    // older[1] and "Rotate" takes the last place.
    for (int i = 0; i < 15; ++i) {
        older.push_back(bvUndoFunction::Create(L"older", [] { return true; }));
        doc->PushUndo(older.back());
    }
    // 360 is not 0, so the command counts it as a turn and records it, although the corners come
    // back to where they were within rounding.
    answer = RotateAngles{0, 0, 360};
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));
    EXPECT_LT(LargestCornerDistance(*Model(), *before), 1e-4);
    ASSERT_EQ(doc->GetUndoCount(), CBrenvikDoc::kUndoLimit);
    EXPECT_EQ(doc->GetUndoRecord(0), older[1]) << "the oldest was dropped";
    EXPECT_EQ(doc->GetUndoRecord(CBrenvikDoc::kUndoLimit - 1)->GetName(), L"Rotate");
}

TEST_F(RotateGeometry, RefusalsChangeNothing)
{
    // An empty model: a warning box of the command's own.
    Load({});
    answer = RotateAngles{90, 0, 0};
    EXPECT_FALSE(RunCommandJson("RotateGeometry"));
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"No file loaded");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Warning");
    EXPECT_EQ(ModalRecorder::Get().shown[0].parent, nullptr);
    ModalRecorder::Get().Reset();

    // A relief: silent.
    doc->SetGeometry(std::make_shared<bvReliefModel>());
    json_value args;
    auto* command = FindCommand("RotateGeometry");
    EXPECT_FALSE(command->Run(&CBrenvik::GetInstance(), doc, args));
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
    EXPECT_TRUE(platform().shown.empty());

    // Cancel, and an angle too large to be a number, leave the part where it was.
    Load({BoxMesh(Point(0, 0, 0), Point(40, 30, 20))});
    const auto before = Snapshot();
    // With no answer the prompt returns false, as a Cancel does. It adds no error, so the single
    // one counted below belongs to the infinite angle.
    answer.reset();
    EXPECT_FALSE(RunCommandJson("RotateGeometry"));
    answer = RotateAngles{std::numeric_limits<double>::infinity(), 0, 0};
    EXPECT_FALSE(RunCommandJson("RotateGeometry"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(LargestCornerDistance(*Model(), *before), 0.0);
    EXPECT_EQ(doc->GetUndoCount(), 0u);
    // The two prompts are the Cancel and the infinite angle. The empty model and the relief were
    // refused before anything was asked.
    EXPECT_EQ(asked, 2);

    // Without a stock there is no centre to turn about: refused before asking.
    auto noStock = std::make_shared<JobWithoutStock>();
    doc->SetJob(noStock);
    // The infinite angle left its error here; it is cleared so that the count below is that of the
    // missing stock alone.
    platform().shown.clear();
    EXPECT_FALSE(RunCommandJson("RotateGeometry"));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(LargestCornerDistance(*Model(), *before), 0.0);
    // A refusal must not leave the command marked as running.
    EXPECT_FALSE(command->IsRunning());
    noStock->hidden = false;
}

}  // namespace
