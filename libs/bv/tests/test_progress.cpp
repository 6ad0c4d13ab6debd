/*
 * Tests a tree of progress nodes, in which a leaf counts steps and a parent reports the mean of
 * its children, and the parts built on it: texts for an observer, cancelling, kill flags, activity
 * and the hook. The earlier tests use one thread and small trees whose fractions can be worked out
 * by hand. The concurrency tests then step, poll, cancel and rebuild a tree from several threads
 * at once, where the checks rest on exact step totals or simply on finishing. Order matters inside
 * a test, because SetSteps and CreateChildren discard earlier state and reads of text or activity
 * use up what they return.
 */
#include "bv/progress.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bv::progress;

// A new root has one step that is not done, so it reads 0 of 1. With zero steps it would count as
// complete.
TEST(Progress, NewRootIsEmptyTask)
{
    auto p = progress::Create();
    EXPECT_EQ(p->GetSteps(), 1);
    EXPECT_EQ(p->GetDone(), 0);
    EXPECT_EQ(p->GetFraction(), 0.0);
    EXPECT_FALSE(p->IsCancelled());
    EXPECT_FALSE(p->IsDone());
    EXPECT_EQ(p->GetText(), L"");
    EXPECT_EQ(p->GetChildCount(), 0);
}

TEST(Progress, ParentIsPlainMeanOfChildren)
{
    struct Case {
        std::vector<double> children;
        double expected;
    };
    // The first row gives (0.5 + 1.0 + 0.0) / 3 = 0.5, and the last gives 1.0 / 4 = 0.25.
    const Case cases[] = {
        {{0.5, 1.0, 0.0}, 0.5},
        {{0.25}, 0.25},
        {{1.0, 0.0}, 0.5},
        {{0.1, 0.2, 0.3, 0.4}, 0.25},
    };
    for (const Case& c : cases) {
        auto p = progress::Create();
        p->CreateChildren(static_cast<int>(c.children.size()));
        for (std::size_t i = 0; i < c.children.size(); ++i)
            p->GetChild(static_cast<int>(i))->SetFraction(c.children[i]);
        EXPECT_DOUBLE_EQ(p->GetFraction(), c.expected);
        p->Finish();
        EXPECT_DOUBLE_EQ(p->GetFraction(), 1.0) << "a finished parent ignores its children";
    }
}

TEST(Progress, ChildrenCountEquallyWhateverTheirSteps)
{
    auto p = progress::Create();
    auto big = p->AddChild();
    auto small = p->AddChild();
    big->SetSteps(1000);
    small->SetSteps(2);
    // The big child is now at 1 and the small one at 0, so the mean is 0.5. Weighting by steps
    // would give 1000 / 1002 instead.
    big->Step(1000);
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.5);
    // Grandchildren are averaged into their parent first.
    small->CreateChildren(2);
    // One finished grandchild of two puts the small child at 0.5, and the root at (1 + 0.5) / 2 =
    // 0.75.
    small->GetChild(0)->Finish();
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.75);
}

TEST(Progress, AddingChildrenResetsOwnFraction)
{
    auto p = progress::Create();
    p->SetFraction(0.8);
    // Once a child exists the parent's own 0.8 plays no part: the result is the child's 0.2, not a
    // mix of the two.
    p->AddChild()->SetFraction(0.2);
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.2);
    p->SetFraction(0.9);
    // CreateChildren replaces the children instead of adding to them, so the count is 2 and not 3,
    // and the earlier child's 0.2 is gone as well.
    p->CreateChildren(2);
    EXPECT_EQ(p->GetChildCount(), 2);
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.0);
}

TEST(Progress, StepsAreClamped)
{
    auto p = progress::Create();
    p->SetSteps(4);
    // The last two of the six steps find the count already at 4 and leave it there. They still
    // return true, because the result says whether to go on, not whether the count moved.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(p->Step());
    EXPECT_EQ(p->GetDone(), 4);
    EXPECT_DOUBLE_EQ(p->GetFraction(), 1.0);

    // Setting the steps starts the count again from 0, so three steps of ten give 0.3 whatever was
    // done before.
    p->SetSteps(10);
    EXPECT_TRUE(p->Step(3));
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.3);
    // 3 - 5 would be -2, and the count stops at 0.
    EXPECT_TRUE(p->Step(-5));
    EXPECT_EQ(p->GetDone(), 0);
    EXPECT_TRUE(p->SetStep(25));
    EXPECT_EQ(p->GetDone(), 10);
    EXPECT_TRUE(p->SetStep(7));
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.7);
    p->Finish();
    EXPECT_EQ(p->GetDone(), 10);
}

TEST(Progress, ZeroStepsCountAsComplete)
{
    // A negative total behaves like zero. Dividing by it must not give NaN or a negative fraction,
    // and the calls still return true because nothing was cancelled.
    for (int n : {0, -3}) {
        auto p = progress::Create();
        p->SetSteps(n);
        EXPECT_DOUBLE_EQ(p->GetFraction(), 1.0);
        EXPECT_TRUE(p->Step());
        EXPECT_TRUE(p->SetStep(4));
        EXPECT_TRUE(p->SetFraction(0.5));
        EXPECT_FALSE(std::isnan(p->GetFraction()));
        EXPECT_EQ(p->GetDone(), 0);
    }
}

TEST(Progress, SetFraction)
{
    auto p = progress::Create();
    // The excess of 5e-9 is within the tolerance for rounding errors, so the value becomes exactly
    // 1.0.
    EXPECT_TRUE(p->SetFraction(1.000000005));
    EXPECT_EQ(p->GetFraction(), 1.0);

    p->SetSteps(3);
    // The count is whole, so 0.5 of 3 steps gives 1. The fraction still reads 0.5 and not 1/3, so
    // it cannot be derived from the count alone.
    EXPECT_TRUE(p->SetFraction(0.5));
    EXPECT_EQ(p->GetDone(), 1);
    EXPECT_DOUBLE_EQ(p->GetFraction(), 0.5);

    // Beyond the tolerance: logged, and the display stays within 0..1.
    LogCapture log;
    p->SetFraction(1.5);
    EXPECT_EQ(p->GetFraction(), 1.0);
    EXPECT_EQ(p->GetDone(), 3);
    // NaN fails every comparison and would spread into the mean of each ancestor, so it has to
    // read as 0.
    p->SetFraction(std::nan(""));
    EXPECT_EQ(p->GetFraction(), 0.0);
    // The match is on the wording of the failed condition, so rewording that check in the progress
    // code breaks this test.
    EXPECT_NE(log.Text().find("v <= 1+EPSILON"), std::string::npos);
}

TEST(Progress, MarkDoneLeavesCountAlone)
{
    auto p = progress::Create();
    p->SetSteps(5);
    p->Step();
    // Takes the activity left by the step, so that the last check sees only what MarkDone adds.
    p->TakeActivity();
    p->MarkDone();
    EXPECT_EQ(p->GetFraction(), 1.0);
    EXPECT_EQ(p->GetDone(), 1);
    EXPECT_FALSE(p->TakeActivity());
}

TEST(Progress, GetChildClampsIndex)
{
    auto p = progress::Create();
    LogCapture log;
    // Without children there is nothing to clamp to, so the result is null and a line in the log.
    // Callers must allow for that.
    EXPECT_EQ(p->GetChild(0), nullptr);
    EXPECT_NE(log.Text().find("without children"), std::string::npos);

    p->CreateChildren(3);
    auto third = p->GetChild(2);
    // An index past the end gives the last child, so 7 becomes 2.
    EXPECT_EQ(p->GetChild(7), third);
    EXPECT_NE(p->GetChild(1), third);

    p->SetChildText(1, L"Second");
    EXPECT_EQ(p->GetChild(1)->GetText(), L"Second");
    EXPECT_EQ(p->GetChild(0)->GetText(), L"");
    // This overload also sets the child's text while fetching it.
    EXPECT_EQ(p->GetChild(0, L"First")->GetText(), L"First");
}

TEST(Progress, ChildrenTakeTextOfParent)
{
    auto p = progress::Create();
    p->SetText(L"Roughing");
    p->CreateChildren(2);
    EXPECT_EQ(p->GetChild(0)->GetText(), L"Roughing");
    auto own = p->AddChild(L"Level 3");
    EXPECT_EQ(own->GetText(), L"Level 3");
    // Replacing a child's text does not change the parent's.
    p->GetChild(0)->SetText(L"Other");
    EXPECT_EQ(p->GetText(), L"Roughing");
}

TEST(Progress, TextIsHandedOutOncePerChange)
{
    auto p = progress::Create();
    p->SetSteps(4, L"Loading");
    progress::text_ptr text;
    p->GetFraction(text);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, L"Loading");

    // Clearing the pointer first keeps the text of an earlier read from passing for a new one.
    text.reset();
    p->GetFraction(text);
    EXPECT_FALSE(text) << "no change, no text";

    // A step counts as a change too: the text is handed out again although its wording is the
    // same.
    p->Step();
    p->GetFraction(text);
    ASSERT_TRUE(text);

    // In a tree, the last leaf (in child order) that changed wins.
    p->CreateChildren(3);
    // All three leaves change before the next read, so the last in child order, C, is the one
    // handed out.
    p->GetChild(0, L"A");
    p->GetChild(1, L"B");
    p->GetChild(2, L"C");
    text.reset();
    p->GetFraction(text);
    EXPECT_EQ(*text, L"C");
    // Only the first child has changed since the last read, so A wins although B and C come after
    // it.
    p->GetChild(0)->Step();
    text.reset();
    p->GetFraction(text);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, L"A");
    text.reset();
    p->GetFraction(text);
    EXPECT_FALSE(text);
}

TEST(Progress, CancelReachesDescendantsAndKillFlags)
{
    auto root = progress::Create();
    auto stale = root->MakeKillFlag();
    root->SetSteps(2); // forgets `stale`
    root->CreateChildren(2);
    // Sits two levels below the root, to show that a cancel goes down the whole depth and not just
    // to the direct children.
    auto grandchild = root->GetChild(1)->AddChild();
    auto flag = root->MakeKillFlag();
    auto childFlag = grandchild->MakeKillFlag();

    root->Cancel();
    EXPECT_TRUE(root->IsCancelled());
    EXPECT_TRUE(root->GetChild(0)->IsCancelled());
    EXPECT_TRUE(grandchild->IsCancelled());
    EXPECT_TRUE(flag->IsKilled());
    EXPECT_TRUE(childFlag->IsKilled());
    EXPECT_FALSE(stale->IsKilled());
    // A cancelled root counts as done although none of its work was finished.
    EXPECT_TRUE(root->IsDone());

    // Steps still count but tell the caller to stop.
    EXPECT_FALSE(grandchild->Step());
    EXPECT_FALSE(grandchild->SetStep(1));
    EXPECT_FALSE(grandchild->SetFraction(1.0));
    EXPECT_THROW(grandchild->CheckCancel(), bv::progress_exception);
    EXPECT_THROW(flag->Check(), bv::progress_exception);

    // New children inherit the cancel; new flags start clear.
    EXPECT_TRUE(root->AddChild()->IsCancelled());
    EXPECT_FALSE(root->MakeKillFlag()->IsKilled());

    // On a root, SetSteps is a full restart: it clears the cancel and drops the children.
    root->SetSteps(3);
    EXPECT_FALSE(root->IsCancelled());
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_NO_THROW(root->CheckCancel());
    EXPECT_FALSE(root->IsDone());
}

TEST(Progress, AStepThatRestartsItsProgressAfterACancelStaysCancelled)
{
    // A step starts its own task only once it has prepared its work: a cancel
    // pressed meanwhile must still stop that work.
    auto root = progress::Create();
    root->CreateChildren(1);
    auto step = root->GetChild(0)->AddChild();
    root->Cancel();
    // SetSteps clears a node's own cancel, so the state has to come from the cancelled parent
    // here. Otherwise all 1000 steps would run after the user had cancelled.
    step->SetSteps(1000);
    EXPECT_TRUE(step->IsCancelled());
    EXPECT_FALSE(step->Step());

    // A child of an uncancelled parent starts afresh, as does a root.
    auto fresh = progress::Create();
    auto child = fresh->AddChild();
    child->Cancel();
    child->SetSteps(2);
    EXPECT_FALSE(child->IsCancelled());
    root->SetSteps(1);
    EXPECT_FALSE(root->IsCancelled());
}

TEST(Progress, TakeActivity)
{
    auto p = progress::Create();
    EXPECT_FALSE(p->TakeActivity());
    p->Step();
    // Taking the activity clears it, so one step answers true once and then false.
    EXPECT_TRUE(p->TakeActivity());
    EXPECT_FALSE(p->TakeActivity());

    // Polls count as activity, anywhere in the tree, and each is taken once.
    auto child = p->AddChild();
    auto flag = p->MakeKillFlag();
    // The result is not needed: asking is what marks the tree as active.
    child->IsCancelled();
    EXPECT_TRUE(p->TakeActivity());
    EXPECT_FALSE(p->TakeActivity());
    flag->IsKilled();
    EXPECT_TRUE(p->TakeActivity());
    EXPECT_FALSE(p->TakeActivity());
    // Two sources are active before a single take at the root. That take clears the whole tree, so
    // the child and the flag have nothing left to report.
    child->Step();
    flag->Check();
    EXPECT_TRUE(p->TakeActivity());
    EXPECT_FALSE(child->TakeActivity());
    EXPECT_FALSE(flag->TakeActivity());

    // SetFraction and MarkDone are not activity.
    p->SetFraction(0.5);
    EXPECT_FALSE(p->TakeActivity());
}

// The tree's hook runs in the thread that steps or polls, anywhere in the
// tree and at its kill flags, steps after they count and polls before they
// look: a cancel it makes is answered by that very step or poll.
TEST(ProgressHook, RunsAtEveryStepAndPollOfTheTreeAndItsCancelIsSeenAtOnce)
{
    auto root = progress::Create();
    root->CreateChildren(2);
    auto grandchild = root->GetChild(1)->AddChild();
    grandchild->SetSteps(4);
    auto flag = grandchild->MakeKillFlag();
    auto other = progress::Create();
    struct Call {
        bv::progress_event event;
        double fraction;
        progress* source;
    };
    std::vector<Call> calls;
    const std::thread::id here = std::this_thread::get_id();
    // The hook reads the fraction itself, so each record shows what had been counted by the time
    // it ran. Reading a fraction is no poll and adds no call.
    root->SetHook([&](bv::progress_event event, bv::progress* source) {
        EXPECT_EQ(std::this_thread::get_id(), here);
        calls.push_back({event, root->GetFraction(), source});
    });
    using E = bv::progress_event;
    progress* const none = nullptr;
    // The rows share one tree and build on each other, so their order matters. The grandchild is
    // half of the root: its 1/4, 2/4, 0.75 and 1 appear as 0.125, 0.25, 0.375 and 0.5, and marking
    // the other child done brings the root to 1.0. Kill flags report no source, and a negative
    // fraction means that no call is expected.
    const struct {
        const char* what;
        std::function<void()> call;
        E event;
        double fraction;
        progress* source;
    } cases[] = {
        {"Step", [&] { grandchild->Step(); }, E::step, 0.125, grandchild.get()},
        {"SetStep", [&] { grandchild->SetStep(2); }, E::step, 0.25, grandchild.get()},
        {"SetFraction", [&] { grandchild->SetFraction(0.75); }, E::step, 0.375, grandchild.get()},
        {"Finish", [&] { grandchild->Finish(); }, E::step, 0.5, grandchild.get()},
        {"MarkDone", [&] { root->GetChild(0)->MarkDone(); }, E::step, 1.0, root->GetChild(0).get()},
        {"IsCancelled", [&] { grandchild->IsCancelled(); }, E::poll, 1.0, grandchild.get()},
        {"CheckCancel", [&] { root->CheckCancel(); }, E::poll, 1.0, root.get()},
        {"IsKilled", [&] { flag->IsKilled(); }, E::poll, 1.0, none},
        {"Check", [&] { flag->Check(); }, E::poll, 1.0, none},
        {"another tree", [&] { other->Step(); }, E::poll, -1.0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        c.call();
        if (c.fraction < 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].event, c.event);
        EXPECT_DOUBLE_EQ(calls[0].fraction, c.fraction) << "a step calls the hook once it counts";
        EXPECT_EQ(calls[0].source, c.source);
    }

    // A cancel the hook makes is answered by the step or poll that called it.
    root->SetHook([&](bv::progress_event, bv::progress*) { root->Cancel(); });
    grandchild->SetSteps(10);
    EXPECT_FALSE(grandchild->Step());
    // Restarting the root clears the cancel made by the previous call, so the next answer can only
    // come from a cancel made during that call.
    root->SetSteps(1);
    EXPECT_THROW(root->CheckCancel(), bv::progress_exception);
    root->SetSteps(1);
    // A new flag starts clear, so it reads as killed only if the hook cancels before the flag
    // looks at its state.
    auto fresh = root->MakeKillFlag();
    EXPECT_TRUE(fresh->IsKilled());

    // A hook that polls the tree is not called again from inside itself; a
    // cleared hook is not called at all.
    int depth = 0, most = 0;
    root->SetHook([&](bv::progress_event, bv::progress*) {
        ++depth;
        most = std::max(most, depth);
        // Polls the tree from inside the hook. If that called the hook again, depth would reach 2.
        root->IsCancelled();
        --depth;
    });
    root->Step();
    EXPECT_EQ(most, 1);
    root->SetHook(nullptr);
    most = 0;
    root->Step();
    root->IsCancelled();
    EXPECT_EQ(most, 0);
}

// Threads that step one object together, a hook that cancels at a fraction:
// the cancel is made once, by a stepping thread, at a step that passed the
// fraction, and each thread stops at its next step (ThreadSanitizer
// build: no data race between the hook, its setting and the steps).
TEST(ProgressHook, CancelsAtAFractionWhileThreadsStep)
{
    constexpr int THREADS = 8;
    constexpr int STEPS = 20000;
    auto root = progress::Create();
    auto work = root->AddChild();
    // The total is 160000 steps. As this is the root's only child, both have the same fraction,
    // which first exceeds 0.5 at step 80001.
    work->SetSteps(THREADS * STEPS);
    std::atomic<int> cancels{0};
    std::atomic<double> at{0.0};
    std::atomic<int> doneAtCancel{0};
    std::set<std::thread::id> steppers;
    std::mutex steppersLock;
    root->SetHook([&](bv::progress_event event, bv::progress*) {
        const double f = root->GetFraction();
        if (event == bv::progress_event::step && f > 0.5 && !root->IsCancelled()) {
            root->Cancel();
            // Read after the cancel, so the check at the end counts only the steps that came
            // later, at most one for each of the 8 threads.
            doneAtCancel = work->GetDone();
            ++cancels;
            at = f;
            std::lock_guard<std::mutex> guard(steppersLock);
            steppers.insert(std::this_thread::get_id());
        }
    });
    std::vector<std::thread> threads;
    std::set<std::thread::id> ids;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < STEPS; ++i)
                if (!work->Step())
                    return;
        });
    for (auto& t : threads) {
        // The id has to be taken before the join, since a joined thread object no longer has one.
        ids.insert(t.get_id());
        t.join();
    }
    root->SetHook(nullptr);
    EXPECT_GE(cancels.load(), 1);
    EXPECT_GT(at.load(), 0.5);
    EXPECT_LT(work->GetDone(), THREADS * STEPS);
    EXPECT_LE(work->GetDone() - doneAtCancel.load(), THREADS) << "every thread stops at its next step";
    for (const auto& id : steppers)
        EXPECT_TRUE(ids.count(id)) << "the hook ran outside the stepping threads";
}

TEST(ProgressBar, MultiPartPositions)
{
    struct Case {
        int part, minimum, maximum;
        long long position;
        unsigned expected;
    };
    // Each part covers 200 positions, from 200 * part to 200 * part + 199. Halfway through part 2
    // gives 400 + 99 = 499, as 0.5 * 199 is cut down to 99. Positions outside the range stop at
    // the ends of their part, and an empty range such as 5 to 5 counts as full.
    const Case cases[] = {
        {0, 0, 100, 0, 0},     {0, 0, 100, 100, 199},  {1, 0, 100, 0, 200},
        {1, 0, 100, 100, 399}, {2, 0, 100, 0, 400},    {2, 0, 100, 100, 599},
        {2, 0, 100, 50, 499},  {1, 10, 20, 15, 299},   {1, 0, 100, 500, 399},
        {1, 0, 100, -5, 200},  {0, 5, 5, 5, 199},      {2, 0, 1000, 1000, 599},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bvProgressBar::PartPosition(c.part, c.minimum, c.maximum, c.position), c.expected)
            << "part " << c.part << " position " << c.position;
}

// Many threads step one object while another polls the tree and another
// cancels it: no step may be lost, and no data race (ThreadSanitizer build).
TEST(ProgressConcurrency, SteppingPollingAndCancellingTogether)
{
    constexpr int THREADS = 8;
    constexpr int STEPS = 100000;
    auto root = progress::Create();
    root->SetSteps(1, L"Root");
    root->CreateChildren(2);
    auto work = root->GetChild(0);
    // Each thread takes one more step once the cancel is known to be in.
    constexpr int TOTAL = THREADS * (STEPS + 1);
    work->SetSteps(TOTAL, L"Work");
    auto idle = root->GetChild(1);

    std::atomic<bool> stop{false};
    std::atomic<bool> cancelled{false};
    std::atomic<int> falseResults{0};
    std::vector<std::shared_ptr<bv::kill_flag_t>> flags;
    for (int i = 0; i < 4; ++i)
        flags.push_back(idle->MakeKillFlag());

    std::vector<std::thread> steppers;
    for (int t = 0; t < THREADS; ++t)
        steppers.emplace_back([&, t] {
            // Eight threads share four flags, so each flag is polled by two threads.
            auto flag = flags[t % flags.size()];
            for (int i = 0; i < STEPS; ++i) {
                // A false result does not end the loop, unlike in real work: every thread takes
                // all its steps, so the final count must match the total exactly.
                if (!work->Step())
                    ++falseResults;
                if ((i & 1023) == 0) {
                    work->IsCancelled();
                    flag->IsKilled();
                }
            }
            // Waiting for the cancel makes the last step certain to return false, which is why at
            // least THREADS false results can be demanded.
            while (!cancelled)
                std::this_thread::yield();
            if (!work->Step())
                ++falseResults;
        });
    std::thread poller([&] {
        progress::text_ptr text;
        while (!stop) {
            const double f = root->GetFraction(text);
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
            root->IsDone();
            root->TakeActivity();
            root->GetText();
            // Writes a text while reading others, so that the texts are changed and fetched under
            // load as well.
            idle->SetText(L"Idle");
        }
    });
    std::thread canceller([&] {
        // Waits for 100000 of the 800008 steps, so the cancel comes while the threads are still
        // busy. The wait must end, because the steppers take 800000 steps before they wait for the
        // cancel.
        while (work->GetDone() < STEPS)
            std::this_thread::yield();
        root->Cancel();
        // Set only after Cancel has returned, so a stepper that sees it also meets the cancel.
        cancelled = true;
    });

    for (auto& t : steppers)
        t.join();
    canceller.join();
    // The poller stops only after the steppers and the canceller are joined, so it runs against
    // all of their work.
    stop = true;
    poller.join();

    EXPECT_EQ(work->GetDone(), TOTAL);
    EXPECT_DOUBLE_EQ(work->GetFraction(), 1.0);
    EXPECT_TRUE(work->IsCancelled());
    EXPECT_GE(falseResults, THREADS);
    for (auto& f : flags)
        EXPECT_TRUE(f->IsKilled());
}

// The observer replaces children while a worker queries and steps them.
TEST(ProgressConcurrency, ReplacingChildrenWhileQuerying)
{
    auto root = progress::Create();
    std::atomic<bool> stop{false};
    std::thread observer([&] {
        progress::text_ptr text;
        while (!stop) {
            root->GetFraction(text);
            root->TakeActivity();
        }
    });
    // Nothing is compared here: the test passes if the loop ends without a crash, a hang or a
    // sanitizer report. Each round replaces the children the observer may be reading.
    for (int round = 0; round < 2000; ++round) {
        root->CreateChildren(3);
        // From round 2 on the index is clamped to the last child, so rounds 0 and 1 are the only
        // ones to use the other two.
        auto child = root->GetChild(round);
        child->SetSteps(2, L"Round");
        child->Step();
        if (round % 10 == 0)
            root->Cancel();
        // Also drops the children and clears a cancel, so the observer meets a root without
        // children. In rounds such as 0 and 70 this directly follows a cancel.
        if (round % 7 == 0)
            root->SetSteps(1);
    }
    stop = true;
    observer.join();
}

} // namespace
