/*
 * Checks the smoothing of relief heights on two levels. ReliefSmoother is driven directly in the
 * order it needs: set the level, load the relief, build the coarse grid, run, refine, then read
 * the heights. bvRopSmoothRelief wraps that as an operation with a level, an iteration count, a
 * revision and undo records, and is checked for cancelling, undo, parameter limits, texts, editing
 * and cloning. The dialog hook and the translator are installed from outside the operation, so the
 * tests that use them set them up and take them down themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ReliefTestSupport.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefReplaceUndo.h"
#include "brenvik/ReliefSmoother.h"
#include "brenvik/RopSmoothRelief.h"
#include "bv/str.h"
#include "camlib/Translate.h"

namespace {

// The fixed start and unsigned arithmetic, which wraps by definition, repeat the same sequence on
// each run. The values go from 0 to 9.99 in steps of 0.01.
std::vector<float> SmoothingNoise(int n)
{
    std::vector<float> v;
    unsigned s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        v.push_back(float((s >> 16) % 1000) / 100.0f);
    }
    return v;
}

// Reads the stored floats with the column running fastest, the order MakeRelief takes, so the
// result can be compared exactly with the input vector.
std::vector<float> Heights(const bvReliefModel& relief)
{
    std::vector<float> v;
    for (int j = 0; j < relief.GetHeight(); ++j)
        for (int i = 0; i < relief.GetWidth(); ++i)
            v.push_back(relief.GetGrid()->GetData(i, j));
    return v;
}

} // namespace

TEST(ReliefSmoother, OneIterationOfTheWorkedRow)
{
    auto relief = MakeRelief(3, 1, {0, 0, 3});
    ReliefSmoother smoother;
    smoother.SetLevel(50);
    ASSERT_TRUE(smoother.LoadRelief(relief.get()));
    smoother.BuildCoarseGrid(1);
    // The middle cell is pulled by 3 - 0 = 3, times 10 gives a force of 30, and 30 * 2 * 0.0004 =
    // 0.024 is its rise. The last cell falls by the same amount, from 3 to 2.976. The pull back to
    // the starting height is still zero in the first step.
    EXPECT_EQ(smoother.Run(1, nullptr), 1);
    ASSERT_TRUE(smoother.Refine());
    EXPECT_NEAR(smoother.GetHeight(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(smoother.GetHeight(1, 0), 0.024, 1e-12);
    EXPECT_NEAR(smoother.GetHeight(2, 0), 2.976, 1e-12);
}

TEST(ReliefSmoother, ParallelRowsGiveTheSameResultAsOneRowAtATime)
{
    // Rows are independent inputs to each pass, so splitting them among threads
    // must not change a single bit: compare against a plain serial reference.
    const int W = 37, H = 53, N = 25;
    const std::vector<float> start = SmoothingNoise(W * H);
    auto relief = MakeRelief(W, H, start);
    ReliefSmoother smoother;
    smoother.SetLevel(30);
    smoother.LoadRelief(relief.get());
    smoother.BuildCoarseGrid(1);
    smoother.Run(N, nullptr);
    smoother.Refine();

    const double k = 0.3;
    std::vector<double> z(start.begin(), start.end()), prev = z, force(z.size());
    // All forces are worked out before a height moves. Updating in place would let a cell see
    // neighbours that have already moved, and the result would then depend on the order of the
    // rows.
    for (int it = 0; it < N; ++it) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::size_t c = std::size_t(x + y * W);
                double f = 0;
                if (x > 0) f += z[c - 1] - z[c];
                if (y > 0) f += z[c - W] - z[c];
                if (x < W - 1) f += z[c + 1] - z[c];
                if (y < H - 1) f += z[c + W] - z[c];
                // The second term pulls each cell back to its starting height. At level 30 its
                // weight is 0.7 * 10 = 7; a higher level weakens it and so smooths more.
                force[c] = f * 10 + (start[c] - z[c]) * ((1 - k) * 10);
            }
        for (std::size_t c = 0; c < z.size(); ++c) {
            // This equals z + 0.99 * (z - prev) plus the push of the force, so a cell keeps 99
            // percent of its last movement. Since prev starts equal to z, the first step has no
            // movement to carry on. Rearranging the terms could change the rounding and break the
            // exact comparison below.
            const double next = 1.99 * z[c] - 0.99 * prev[c] + force[c] * 2 * 0.0004;
            prev[c] = z[c];
            z[c] = next;
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(smoother.GetHeight(x, y), z[std::size_t(x + y * W)]) << x << "," << y;
}

TEST(ReliefSmoothing, DefaultsRunAllIterationsAndLeaveAFlatReliefFlat)
{
    auto relief = MakeRelief(6, 5, {});
    relief->Translate(Point(0, 0, -5));
    auto op = bvRopSmoothRelief::Create();
    std::shared_ptr<undo::bvUndo> undo;
    auto bar = std::make_shared<ScriptedBar>();
    ASSERT_TRUE(op->Apply(relief.get(), undo, bar));
    auto smooth = std::static_pointer_cast<bvRopSmoothRelief>(op);
    EXPECT_EQ(smooth->GetIterations(), 500);
    EXPECT_FALSE(op->IsChanged());
    EXPECT_EQ(op->GetRevision(), 1);
    EXPECT_TRUE(undo != nullptr);
    EXPECT_EQ(bar->rangeMax, 500);
    EXPECT_EQ(bar->positions.size(), 50u);  // every tenth iteration
    for (float h : Heights(*relief))
        EXPECT_EQ(h, 0.0f);
    // The start lies apart from the stored heights, so smoothing must not fold the -5 into the
    // grid.
    EXPECT_EQ(relief->GetStart().z, -5.0);

    auto single = MakeRelief(1, 1, {4});
    ASSERT_TRUE(op->Apply(single.get(), undo, nullptr));
    EXPECT_EQ(single->HeightAt(0, 0), 4.0);
}

TEST(ReliefSmoothing, CancelAtTheFirstUpdateKeepsTheHeights)
{
    const std::vector<float> start = SmoothingNoise(40);
    auto relief = MakeRelief(8, 5, start);
    auto op = bvRopSmoothRelief::Create();
    std::shared_ptr<undo::bvUndo> undo;
    // A cancel is not a failure: Apply still returns true and gives an undo record, and the
    // operation's iteration count becomes the number that really ran, here 0 instead of 500.
    ASSERT_TRUE(op->Apply(relief.get(), undo, std::make_shared<ScriptedBar>(0)));
    EXPECT_EQ(std::static_pointer_cast<bvRopSmoothRelief>(op)->GetIterations(), 0);
    EXPECT_TRUE(undo != nullptr);
    EXPECT_EQ(Heights(*relief), start);

    // A cancel at the third update leaves 20 iterations run.
    auto again = bvRopSmoothRelief::Create();
    // Updates come at iterations 0, 10 and 20, so stopping at index 2 leaves 20 done.
    ASSERT_TRUE(again->Apply(relief.get(), undo, std::make_shared<ScriptedBar>(2)));
    EXPECT_EQ(std::static_pointer_cast<bvRopSmoothRelief>(again)->GetIterations(), 20);
    EXPECT_NE(Heights(*relief), start);
}

TEST(ReliefSmoothing, UndoRestoresTheHeightsAndNeverSeesAGridChangeUnderIt)
{
    const std::vector<float> start = SmoothingNoise(30);
    auto relief = MakeRelief(6, 5, start);
    const std::shared_ptr<ReliefGrid> before = relief->GetGrid();
    auto op = std::make_shared<bvRopSmoothRelief>(80, 50);
    std::shared_ptr<undo::bvUndo> undo;
    ASSERT_TRUE(op->Apply(relief.get(), undo, nullptr));
    // The grid a reader held before the apply was never written.
    std::vector<float> held;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            held.push_back(before->GetData(i, j));
    EXPECT_EQ(held, start);
    EXPECT_NE(Heights(*relief), start);
    EXPECT_EQ(undo->GetName(), L"Replace Relief");
    EXPECT_FALSE(undo->CanRedo());
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(Heights(*relief), start);
    // The relief now holds the record's grid itself.
    EXPECT_EQ(relief->GetGrid(), static_cast<bvReliefReplaceRelief&>(*undo).GetSavedGrid());
}

TEST(ReliefSmoothing, UndoIntoAReliefThatIsGoneOrResizedDoesNothing)
{
    auto relief = MakeRelief(4, 4, SmoothingNoise(16));
    std::shared_ptr<undo::bvUndo> undo = relief->MakeReplaceUndo();
    // The record saved a 4 by 4 grid, which no longer fits the 3 by 3 relief, so the undo is
    // refused and the new size stays.
    relief->SetImage(ReliefImage(3, 3), 1.0, 1.0, false, nullptr);
    EXPECT_FALSE(undo->Undo());
    EXPECT_EQ(relief->GetWidth(), 3);
    relief.reset();
    EXPECT_FALSE(undo->Undo());

    // A relief not held by a shared pointer cannot be found again either.
    bvReliefModel loose;
    EXPECT_FALSE(loose.MakeReplaceUndo()->Undo());
}

TEST(ReliefSmoothing, ParameterClamps)
{
    struct Case {
        int level, iterations, wantLevel, wantIterations;
    };
    // The level is clamped to the nearer end of 0..100, but an iteration count outside 1..500
    // becomes 500 at either end: 0 gives 500, not 1.
    for (const Case& c : {Case{150, 1, 100, 1}, Case{-5, 500, 0, 500}, Case{30, 0, 30, 500}, Case{30, -1, 30, 500},
                          Case{30, 501, 30, 500}}) {
        bvRopSmoothRelief op(c.level, c.iterations);
        EXPECT_EQ(op.GetLevel(), c.wantLevel) << c.level;
        EXPECT_EQ(op.GetIterations(), c.wantIterations) << c.iterations;
    }
    ReliefSmoother smoother;
    smoother.SetLevel(100);
    // The smoother's own range is narrower, 1 to 99, so at the top a little of the pull back to
    // the starting heights remains.
    EXPECT_EQ(smoother.GetLevel(), 99);
    smoother.SetLevel(0);
    EXPECT_EQ(smoother.GetLevel(), 1);
}

TEST(ReliefSmoothing, DescriptionScriptLineAndName)
{
    bvRopSmoothRelief op(30, 120);
    EXPECT_EQ(op.GetDescription(), L"Smooth (Level=30, 120 Iterations)");
    EXPECT_EQ(op.GetScriptLine("ignored"), "bv.AddSmoothOperation(30,120)");
    EXPECT_STREQ(op.GetName(), "Smooth Relief");
    EXPECT_EQ(bvRopSmoothRelief::Create()->GetScriptLine(""), "bv.AddSmoothOperation(50,500)");
    EXPECT_EQ(op.GetIcon().GetWidth(), 20);

    std::wstring pattern = L"Stufe={}, {} Durchgänge)";
    // The description is translated in two pieces. The lambda refers to pattern rather than
    // copying it, so assigning pattern later changes the answer without installing a new
    // translator.
    bv::SetTranslator([&](const char* s) {
        const std::string text(s);
        return text == "Level={}, {} Iterations)" ? pattern : text == "Smooth (" ? std::wstring(L"Glätten (") : ToWide(s);
    });
    EXPECT_EQ(op.GetDescription(), L"Glätten (Stufe=30, 120 Durchgänge)");
    // A translation with broken placeholders falls back to the English pattern.
    pattern = L"Stufe={";
    EXPECT_EQ(op.GetDescription(), L"Glätten (Level=30, 120 Iterations)");
    // The translator holds a reference to the local pattern and must be removed before that goes
    // out of scope.
    bv::SetTranslator(nullptr);
}

TEST(ReliefSmoothing, EditParametersThroughTheDialogHook)
{
    int shownLevel = -1;
    int answer = 100;
    bool accept = true;
    ReliefUi ui;
    // The hook sees answer and accept by reference, so changing them below steers the later edits.
    ui.editSmoothLevel = [&](const std::wstring& title, int& level) {
        EXPECT_EQ(title, L"Smooth Bitmap");
        shownLevel = level;
        level = answer;
        return accept;
    };
    ScopedReliefUi scoped(ui);

    auto op = std::make_shared<bvRopSmoothRelief>(40, 120);
    std::shared_ptr<undo::bvUndo> undo;
    ASSERT_TRUE(op->EditParameters(nullptr, undo));
    EXPECT_EQ(shownLevel, 40);
    // An edit caps the level at 99, although the constructor accepts 100, and it sets the
    // iterations back to 500 whatever they were.
    EXPECT_EQ(op->GetLevel(), 99);
    EXPECT_EQ(op->GetIterations(), 500);
    EXPECT_TRUE(op->IsChanged());
    ASSERT_TRUE(undo != nullptr);
    EXPECT_EQ(undo->GetName(), L"Edit Smooth Parameters");
    EXPECT_EQ(undo->GetValue(), 0.004);

    answer = 20;
    std::shared_ptr<undo::bvUndo> second;
    ASSERT_TRUE(op->EditParameters(nullptr, second));
    EXPECT_EQ(op->GetRevision(), 2);
    // Undo of the first edit brings back level 40 and 120 iterations.
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(op->GetLevel(), 40);
    EXPECT_EQ(op->GetIterations(), 120);
    EXPECT_TRUE(op->IsChanged());

    accept = false;
    std::shared_ptr<undo::bvUndo> cancelled;
    const int revision = op->GetRevision();
    // The hook writes to its level argument even when it returns false. What counts is the return
    // value: no undo record and no new revision.
    EXPECT_FALSE(op->EditParameters(nullptr, cancelled));
    EXPECT_TRUE(cancelled == nullptr);
    EXPECT_EQ(op->GetRevision(), revision);

    // Held by nothing but the record: the undo refuses.
    undo.reset();
    op.reset();
    EXPECT_FALSE(second->Undo());
}

TEST(ReliefSmoothing, WithoutADialogTheEditCountsAsCancelled)
{
    auto op = bvRopSmoothRelief::Create();
    std::shared_ptr<undo::bvUndo> undo;
    EXPECT_FALSE(op->EditParameters(nullptr, undo));
    EXPECT_TRUE(undo == nullptr);
}

TEST(ReliefSmoothing, CloneAndCopyParameters)
{
    auto op = std::make_shared<bvRopSmoothRelief>(70, 80);
    op->SetEnabled(false);
    for (int i = 0; i < 4; ++i)
        std::make_shared<bvRopSmoothRelief>(*op);  // copies do not touch the source
    auto four = std::make_shared<bvRopSmoothRelief>(70, 80);
    ReliefUi ui;
    // Accepting without altering the level still counts as an edit, so four rounds bring the
    // revision to 4.
    ui.editSmoothLevel = [](const std::wstring&, int&) { return true; };
    ScopedReliefUi scoped(ui);
    std::shared_ptr<undo::bvUndo> undo;
    for (int i = 0; i < 4; ++i)
        four->EditParameters(nullptr, undo);
    ASSERT_EQ(four->GetRevision(), 4);
    auto clone = four->Clone();
    EXPECT_EQ(clone->GetRevision(), 5);
    EXPECT_TRUE(clone->IsChanged());

    EXPECT_TRUE(clone->CopyParametersFrom(op));
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_EQ(std::static_pointer_cast<bvRopSmoothRelief>(clone)->GetIterations(), 80);
    // The clone stood at 5, one above its source. Copying parameters does not count on from there
    // to 6: the result is 1. The enabled state is copied along with the numbers.
    EXPECT_EQ(clone->GetRevision(), 1);
    EXPECT_FALSE(clone->CopyParametersFrom(nullptr));
}

TEST(ReliefSmoother, RefineInterpolatesACoarserGrid)
{
    // Heights equal to the column: the coarse grid keeps columns 0 and 2, and the
    // columns between and beyond are filled in from them.
    auto relief = MakeRelief(4, 3, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3});
    ReliefSmoother smoother;
    ASSERT_TRUE(smoother.LoadRelief(relief.get()));
    // Without a coarse grid there is nothing to refine from, so the call is refused.
    EXPECT_FALSE(smoother.Refine());
    smoother.BuildCoarseGrid(2);
    EXPECT_EQ(smoother.Run(0, nullptr), 0);
    ASSERT_TRUE(smoother.Refine());
    // Column 1 is the mean of 0 and 2. Column 3 lies beyond the last coarse column and repeats its
    // value, giving 2 where the relief had 3; the initial heights still hold that 3.
    const double want[4] = {0, 1, 2, 2};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(smoother.GetHeight(x, y), want[x]) << x << "," << y;
    EXPECT_EQ(smoother.GetInitial(3, 2), 3.0);
}

TEST(ReliefSmoothing, AModelWithoutHeightsIsRefused)
{
    auto model = std::make_shared<CPolygonModel2>();
    auto op = bvRopSmoothRelief::Create();
    std::shared_ptr<undo::bvUndo> undo;
    EXPECT_FALSE(op->CanApply(model.get()));
    // A refusal must leave no trace: no undo record, and the revision stays at 0.
    EXPECT_FALSE(op->Apply(model.get(), undo, nullptr));
    EXPECT_TRUE(undo == nullptr);
    EXPECT_EQ(op->GetRevision(), 0);
    ReliefSmoother smoother;
    EXPECT_FALSE(smoother.LoadRelief(model.get()));
    EXPECT_FALSE(smoother.StoreToRelief(model.get()));
}
