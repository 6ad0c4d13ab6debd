// "QuickFlip" run by name with both pages answered by a script: the worked
// example, a second run on the job it made, the inch defaults, the refusals,
// and Cancel on either page leaving the job as it was.

#include <gtest/gtest.h>

#include <deque>

#include "Brenvik.h"
#include "MeshFixtures.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/str.h"
#include "bv/PolygonObject.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "commands/CMDQuickFlip.h"
#include "commands/FlipPageValues.h"
#include "commands/QuickFlipLayout.h"

namespace {

// Compares axis by axis, so a failure names the coordinate that is off. The 1e-9 slack lets
// computed positions carry rounding error.
void ExpectPoint(const Point& got, const Point& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

void ExpectBox(const BoundingBox& box, const Point& lo, const Point& hi)
{
    ExpectPoint(box.min, lo);
    ExpectPoint(box.max, hi);
}

// The part of the worked example, 100 x 60 x 20 at the origin, with a holding
// support below it that must not lower the stock.
std::shared_ptr<CPolygonModel2> ExamplePart()
{
    // The part and the support are separate objects with their own kinds. Measured together they
    // would be 26 tall, from z = -6 to 20; the tests expect 20.
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(100, 60, 20))));
    model->AddObject(MakePolygonObject(kPolygonSupport, BoxMesh(Point(40, 20, -6), Point(60, 40, 0))));
    return model;
}

// Runs the real command on the application's single document, with both pages replaced by scripted
// answers. Each test queues its answers first, calls Run(), then checks what the pages were shown
// and what became of the job. A page with no answer left acts as cancelled.
class QuickFlipTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        prefs.SetBool("DisplayMM", true);
        doc().SetGeometry(ExamplePart());
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
        // Gives the job an operation to lose, so a run has something to ask about before replacing
        // it.
        job().AddMachineOp(std::make_shared<bvOpFinish>());
        SetFlipStockRunner([this](FlipStockValues& values) {
            // Recorded before the answer is applied, so stockShown holds what the page opened
            // with, not what was entered.
            stockShown.push_back(values);
            if (stockAnswers.empty())
                return false;
            values.stockSize = stockAnswers.front();
            stockAnswers.pop_front();
            return true;
        });
        SetFlipOpRunner([this](FlipOpValues& values) {
            opShown.push_back(values);
            if (opAnswers.empty())
                return false;
            // The answer edits the values already on the page, so whatever it leaves alone goes
            // back to the command as it was shown.
            opAnswers.front()(values);
            opAnswers.pop_front();
            return true;
        });
    }
    void TearDown() override
    {
        // Both runners capture this fixture, so they are cleared before it is destroyed.
        SetFlipStockRunner({});
        SetFlipOpRunner({});
        // The document outlives the test, so the flipped job and its model are replaced here
        // rather than left for the next one.
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
        AppTest::TearDown();
    }

    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static CJob& job() { return *doc().GetJob(); }
    // Goes through the command's name, as the application would. False covers a declined question,
    // a cancelled page and a refused model alike.
    static bool Run()
    {
        json_value args = json_value::Object();
        return CBrenvik::GetInstance().RunCommand("QuickFlip", args);
    }
    // The whole job as text, so one comparison before and after a run catches a change to anything
    // that is written out.
    static std::string JobJson()
    {
        std::string text;
        job().ToJSON().Write(text);
        return text;
    }
    // Accepts the operations page exactly as it opened.
    void AcceptOps() { opAnswers.push_back([](FlipOpValues&) {}); }
    // Error messages land in the same list as questions, so just the entries flagged as questions
    // are counted, since the list was last cleared.
    int Questions() const
    {
        int count = 0;
        for (const auto& shown : ScriptedPlatform::Get().shown)
            count += shown.question;
        return count;
    }

    std::deque<Point> stockAnswers;
    std::deque<std::function<void(FlipOpValues&)>> opAnswers;
    std::vector<FlipStockValues> stockShown;
    std::vector<FlipOpValues> opShown;
};

TEST_F(QuickFlipTest, TheWorkedExampleAndASecondRunOnTheJobItMade)
{
    // No answer is scripted for the warning about deleting toolpaths; the run goes on past it, as
    // if it had been answered yes.
    stockAnswers.push_back(Point(110, 70, 30));
    AcceptOps();
    ASSERT_TRUE(Run());

    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"All existing toolpaths and setup will be deleted.  Continue?");
    EXPECT_EQ(platform().shown[0].title, L"Warning");
    ASSERT_EQ(stockShown.size(), 1u);
    // The support reaches down to z = -6, yet the height shown is 20, the part's alone.
    ExpectPoint(stockShown[0].geometrySize, Point(100, 60, 20));
    ASSERT_EQ(opShown.size(), 1u);
    EXPECT_EQ(opShown[0].geometryOffset, 2.0);
    EXPECT_EQ(opShown[0].faceDepth, 2.0);
    EXPECT_EQ(opShown[0].edgeDistance, 2.0);
    EXPECT_EQ(opShown[0].edgeDepth, 8.0);
    EXPECT_TRUE(opShown[0].faceEnabled && opShown[0].edgeEnabled);
    EXPECT_FALSE(opShown[0].faceTool || opShown[0].edgeTool);

    ASSERT_TRUE(job().IsQuickFlip());
    const auto setups = job().GetSetups();
    ASSERT_EQ(setups.size(), 2u);
    // The stock is centred in X and Y, (110 - 100) / 2 = 5 on each side. In Z it is placed by the
    // geometry offset: 2 below the part gives -2, and 30 of thickness puts the top at 28.
    ExpectBox(setups[0]->GetStock()->GetBoundingBox(), Point(-5, -5, -2), Point(105, 65, 28));
    // What the first side leaves: the edge distance takes 2 off each side, so -5 becomes -3 and
    // 105 becomes 103, and facing takes 2 off the top, 28 to 26. The underside stays at -2.
    ExpectBox(setups[1]->GetStock()->GetBoundingBox(), Point(-3, -3, -2), Point(103, 63, 26));
    ExpectPoint(setups[0]->GetProgramZero().GetOrigin(), Point(50, 30, 28));
    // Half a turn about X: Y and Z are reversed and X is kept, which leaves the axes right-handed.
    // The origin is a corner of the bottom stock at z = 26, the face that is underneath once the
    // part is turned over.
    const ProgramZero bottom = setups[1]->GetProgramZero();
    ExpectPoint(bottom.GetOrigin(), Point(-3, 63, 26));
    ExpectPoint(bottom.GetXAxis(), Point(1, 0, 0));
    ExpectPoint(bottom.GetYAxis(), Point(0, -1, 0));
    ExpectPoint(bottom.GetZAxis(), Point(0, 0, -1));
    // From the top at z = 28, a depth of 28 ends at z = 0, the part's underside. In the second
    // setup 28 is the full thickness of its stock, from -2 to 26.
    EXPECT_NEAR(setups[0]->GetMaxDepth(), 28.0, 1e-9);
    EXPECT_NEAR(setups[1]->GetMaxDepth(), 28.0, 1e-9);
    EXPECT_EQ(setups[1]->GetOpCount(), 0u);
    ASSERT_EQ(setups[0]->GetOpCount(), 2u);  // the finishing operation went with the old job
    const auto face = FindFaceOp(setups[0]);
    const auto edge = FindStockEdgePrepOp(setups[0]);
    ASSERT_TRUE(face && edge);
    EXPECT_EQ(face->GetMaxDepth(), 2.0);
    // The page opened with no tool chosen and was accepted that way, so the facing operation gets
    // the default one.
    EXPECT_TRUE(face->GetTool() && face->GetTool()->IsSame(*GetDefaultTool()));
    EXPECT_EQ(edge->GetMaxDepth(), 8.0);
    EXPECT_EQ(edge->GetXMargin(), 2.0);
    EXPECT_EQ(edge->GetYMargin(), 2.0);
    EXPECT_TRUE(face->IsEnabled() && edge->IsEnabled());
    EXPECT_EQ(job().GetMachiningMargin(), 5.0);
    EXPECT_FALSE(job().GetMachineWholeStock());

    // Again on that job: nothing asked, the same operations, the values entered before.
    const auto tool = MakeEndMill(7, 0.25, 1, 0.25, 2, 2);
    // A tool other than the one the run assigned, so finding it on the page below shows that it
    // was read from the existing operation.
    edge->SetTool(tool);
    platform().shown.clear();
    stockShown.clear();
    opShown.clear();
    stockAnswers.push_back(Point(110, 70, 30));
    AcceptOps();
    ASSERT_TRUE(Run());
    EXPECT_EQ(Questions(), 0);
    ASSERT_EQ(stockShown.size(), 1u);
    ExpectPoint(stockShown[0].stockSize, Point(110, 70, 30));
    ASSERT_EQ(opShown.size(), 1u);
    // Compared with a tolerance, unlike the first run's defaults, because values recovered from an
    // existing job may carry rounding error.
    EXPECT_NEAR(opShown[0].edgeDistance, 2.0, 1e-9);
    EXPECT_NEAR(opShown[0].edgeDepth, 8.0, 1e-9);
    EXPECT_NEAR(opShown[0].geometryOffset, 2.0, 1e-9);
    EXPECT_NEAR(opShown[0].faceDepth, 2.0, 1e-9);
    EXPECT_TRUE(opShown[0].faceEnabled && opShown[0].edgeEnabled);
    EXPECT_EQ(opShown[0].faceTool, face->GetTool());
    EXPECT_EQ(opShown[0].edgeTool, tool);
    const auto again = job().GetSetups();
    // Compares the objects themselves: the rerun must update the setup and operations in place,
    // not build equal copies.
    EXPECT_EQ(again[0], setups[0]);
    EXPECT_EQ(FindFaceOp(again[0]), face);
    EXPECT_EQ(FindStockEdgePrepOp(again[0]), edge);
    EXPECT_EQ(again[0]->GetOpCount(), 2u);
    // The same box as after the first run. Facing and edge distance are taken from the full stock
    // again, not from stock already reduced.
    ExpectBox(again[1]->GetStock()->GetBoundingBox(), Point(-3, -3, -2), Point(103, 63, 26));
}

TEST_F(QuickFlipTest, InchDisplayStartsFromRoundInchValues)
{
    prefs.SetBool("DisplayMM", false);
    stockAnswers.push_back(Point(110, 70, 30));
    ASSERT_FALSE(Run());  // the operations page is cancelled
    ASSERT_EQ(opShown.size(), 1u);
    EXPECT_FALSE(opShown[0].displayMM);
    EXPECT_FALSE(stockShown[0].displayMM);
    // The page's values stay in millimetres even when inches are displayed: 0.08 in x 25.4 =
    // 2.032, and 0.375 in x 25.4 = 9.525 for the edge depth.
    EXPECT_NEAR(opShown[0].geometryOffset, 2.032, 1e-9);
    EXPECT_NEAR(opShown[0].faceDepth, 2.032, 1e-9);
    EXPECT_NEAR(opShown[0].edgeDistance, 2.032, 1e-9);
    EXPECT_NEAR(opShown[0].edgeDepth, 9.525, 1e-9);
}

// No, Cancel on the stock page and Cancel on the operations page: the job
// keeps its kind, stock and operations.
TEST_F(QuickFlipTest, DecliningAtAnyStepLeavesTheJobAsItWas)
{
    enum Step { kNo, kStockCancel, kOpCancel };
    for (const bool flip : {false, true})
        for (const Step step : {kNo, kStockCancel, kOpCancel}) {
            SCOPED_TRACE(testing::Message() << "flip " << flip << " step " << step);
            if (flip)
                job().MakeFlipJob();
            else
                job().Make3AxisJob();
            job().AddMachineOp(std::make_shared<bvOpFinish>());
            const std::string before = JobJson();
            platform().shown.clear();
            // One scripted reply to the warning: no for kNo, yes for the two cancel steps so that
            // they get as far as the pages.
            platform().answers.assign(1, step != kNo);
            // With a stock size queued the run reaches the operations page, which has no answer
            // and so cancels. In the other steps the queue is empty.
            if (step == kOpCancel)
                stockAnswers.assign(1, Point(110, 70, 30));
            EXPECT_FALSE(Run());
            EXPECT_EQ(Questions(), 1);
            EXPECT_EQ(JobJson(), before);
            // Kind 1 is the job MakeFlipJob makes, and 0 the one Make3AxisJob makes.
            EXPECT_EQ(job().GetKind(), flip ? 1 : 0);
        }
}

TEST_F(QuickFlipTest, ModelsItCannotSetUp)
{
    EXPECT_FALSE(Run());  // both pages cancelled first, to compare against
    struct Case {
        std::shared_ptr<CGeometry> model;
        std::wstring message;
    };
    // With no model at all the command gives up without a word; an empty model and a relief model
    // each get their own message.
    const Case cases[] = {{nullptr, L""},
                          {std::make_shared<CPolygonModel2>(), L"No file loaded"},
                          {std::make_shared<bvReliefModel>(), L"Only polygon models are supported"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.message));
        doc().SetGeometry(c.model);
        platform().shown.clear();
        stockShown.clear();
        EXPECT_FALSE(Run());
        EXPECT_TRUE(stockShown.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(platform().shown.empty());
        } else {
            // Exactly one entry, the error: the model is refused before the question about
            // deleting toolpaths is asked.
            ASSERT_EQ(platform().shown.size(), 1u);
            EXPECT_EQ(platform().shown[0].message, c.message);
            EXPECT_EQ(platform().shown[0].title, L"Error");
        }
        EXPECT_EQ(job().GetKind(), 0);
    }
}

// Values that would leave no bottom stock are refused before anything
// changes, and the page comes back with what was entered.
TEST_F(QuickFlipTest, ValuesThatInvertTheBottomStockAreRefused)
{
    // Queued once for three showings of the operations page. Going back to the stock page would
    // find no answer and end the run.
    stockAnswers.push_back(Point(110, 70, 30));
    // 70 - 2 x 35 = 0, so the limit itself is already refused.
    opAnswers.push_back([](FlipOpValues& v) { v.edgeDistance = 35; });  // half the 70 mm depth
    // The page comes back still holding 35, so the edge distance has to be put right for the
    // facing depth to be what is refused: 30 of 30 leaves nothing.
    opAnswers.push_back([](FlipOpValues& v) {
        v.edgeDistance = 2;
        v.faceDepth = 30;
    });
    opAnswers.push_back([](FlipOpValues& v) { v.faceDepth = 4; });
    ASSERT_TRUE(Run());
    ASSERT_EQ(opShown.size(), 3u);
    EXPECT_EQ(opShown[1].edgeDistance, 35.0);
    EXPECT_EQ(opShown[2].faceDepth, 30.0);
    std::vector<std::wstring> errors;
    for (const auto& shown : platform().shown)
        if (!shown.question)
            errors.push_back(shown.message);
    EXPECT_EQ(errors, (std::vector<std::wstring>{
                          L"The edge distance must be less than half the stock's width and height",
                          L"The facing depth must be less than the stock's thickness"}));
    // The accepted facing depth of 4 lowers the top from 28 to 24; the sides are those of an edge
    // distance of 2.
    ExpectBox(job().GetSetups()[1]->GetStock()->GetBoundingBox(), Point(-3, -3, -2), Point(103, 63, 24));
}

TEST(QuickFlipLayout, RerunValuesComeBackFromTheStocksTheyMade)
{
    const BoundingBox part(Point(0, 0, 0), Point(100, 60, 20));
    // Includes zeros, which leave a stock face where it was and still have to come back as zero.
    for (const QuickFlipSettings entered : {QuickFlipSettings{2, 2, 8, 2}, QuickFlipSettings{1.5, 4, 8, 0},
                                            QuickFlipSettings{0, 0, 8, 10}}) {
        const Point size(120, 80, 40);
        const QuickFlipLayout layout = LayOutQuickFlip(part, size, entered);
        const QuickFlipSettings back = RerunSettings(part, CentredStockBox(part, size), layout.top, layout.bottom);
        EXPECT_NEAR(back.geometryOffset, entered.geometryOffset, 1e-9);
        EXPECT_NEAR(back.faceDepth, entered.faceDepth, 1e-9);
        // The edge depth is not compared. In the worked example, neither stock box shows the 8
        // that was entered for it.
        EXPECT_NEAR(back.edgeDistance, entered.edgeDistance, 1e-9);
    }
}

}  // namespace
