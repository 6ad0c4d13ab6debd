/*
 * Tests how a geometry model counts its changes and how edits reach event watchers. A scripted
 * model stands in for a real one, so each edit can succeed, be refused or throw on demand. The
 * notifying wrappers run those edits, and watchers count or record the calls that follow. Watchers
 * take part simply by being constructed and stop when destroyed, so their lifetimes in each test
 * decide who is told.
 */
#include "brenvik/EventWatcher.h"
#include "brenvik/Geometry.h"
#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "bv/Point.h"
#include "bv/json.h"
#include "camlib/CAMGeometry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// A kind that answers its edits from a script: true, false or a throw.
class ScriptedModel : public CGeometry {
public:
    enum class Answer { Yes, No, Throw };
    Answer answer = Answer::Yes;
    int extentsCalls = 0;
    bool extentsAnswer = true;

    bool Is2D() const override { return false; }
    void Transform(const CoordFrame&, bool) override {}
    // Copies through the implicit copy constructor, so the base class's copy rules decide what
    // happens to the change count and the identifiers.
    std::shared_ptr<CGeometry> Clone() const override { return std::make_shared<ScriptedModel>(*this); }
    bool IsPolygonModel() const override { return false; }
    BoundingBox GetBoundingBox(bool) override { return {}; }
    BoundingBox GetBoundingBox(CoordFrame, bool) override { return {}; }
    std::shared_ptr<bv::cl_geometry> MakeCLGeometry(double, double, double, std::shared_ptr<bv::progress>) override
    {
        return nullptr;
    }
    std::shared_ptr<CAMGeometry> MakeCAMGeometry() override { return nullptr; }
    bool IsEmpty() const override { return true; }
    json_value ToJSON(double) override { return {}; }
    // Leaves both points as the caller passed them; only the answer and the number of calls are
    // scripted.
    bool CalcExtents(Point&, Point&) override
    {
        ++extentsCalls;
        return extentsAnswer;
    }
    bool Translate(const Point&) override { return Edit(); }
    bool RotateX(const Point&, double) override { return Edit(); }
    bool RotateY(const Point&, double) override { return Edit(); }
    bool RotateZ(const Point&, double) override { return Edit(); }
    bool Scale(double, double, double) override { return Edit(); }

private:
    // All five edits end here, so one setting of answer drives every notifying wrapper the same
    // way.
    bool Edit()
    {
        if (answer == Answer::Throw)
            throw std::runtime_error("refused");
        return answer == Answer::Yes;
    }
};

struct CountingWatcher : CEventWatcher {
    int geometry = 0;
    void OnGeometryChanged() override { ++geometry; }
};

TEST(Geometry, NewModelStartsAtZeroAndBaseCopyKeepsTheCountButNotTheIdentity)
{
    ScriptedModel model;
    EXPECT_EQ(model.GetChangeCount().GetCount(), 0);
    EXPECT_EQ(model.GetUUID().size(), 64u);
    model.Changed();
    model.Changed();

    auto copy = model.Clone();
    EXPECT_EQ(copy->GetChangeCount().GetCount(), 2);
    // The counts are equal at 2 here, so it is the differing id that makes the two compare unequal
    // below.
    EXPECT_NE(copy->GetChangeCount().GetId(), model.GetChangeCount().GetId());
    EXPECT_NE(copy->GetUUID(), model.GetUUID());
    EXPECT_FALSE(copy->GetChangeCount() == model.GetChangeCount());

    // A snapshot matches until the next change.
    changecount seen = model.GetChangeCount();
    // The snapshot is a copy holding count 2; the next Changed returns 3 and leaves the snapshot
    // behind.
    EXPECT_TRUE(seen == model.GetChangeCount());
    EXPECT_EQ(model.Changed(), 3);
    EXPECT_FALSE(seen == model.GetChangeCount());
}

TEST(Geometry, UpdateExtentsRaisesTheCountByExactlyOneWhateverTheExtentsAnswer)
{
    ScriptedModel model;
    for (bool answer : {true, false}) {
        model.extentsAnswer = answer;
        const int before = model.GetChangeCount().GetCount();
        EXPECT_EQ(model.UpdateExtents(), answer);
        EXPECT_EQ(model.GetChangeCount().GetCount(), before + 1);
    }
    // Checked before GetExtents below, so whatever that call does cannot disturb this total of one
    // call per answer.
    EXPECT_EQ(model.extentsCalls, 2);
    Point a, b;
    const int before = model.GetChangeCount().GetCount();
    model.GetExtents(a, b);
    // Reading the extents must not count as a change, unlike UpdateExtents.
    EXPECT_EQ(model.GetChangeCount().GetCount(), before);
}

TEST(Geometry, NotifyWrappersTellEachWatcherOnceOnSuccessAndNobodyOnRefusal)
{
    ScriptedModel model;
    CountingWatcher w1, w2;
    const Point c(1, 2, 3);
    using Edit = bool (*)(ScriptedModel&, const Point&);
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can run
    // all five wrappers.
    const std::vector<Edit> edits = {
        [](ScriptedModel& m, const Point& p) { return m.TranslateAndNotify(p); },
        [](ScriptedModel& m, const Point& p) { return m.RotateXAndNotify(p, 10); },
        [](ScriptedModel& m, const Point& p) { return m.RotateYAndNotify(p, 10); },
        [](ScriptedModel& m, const Point& p) { return m.RotateZAndNotify(p, 10); },
        [](ScriptedModel& m, const Point&) { return m.ScaleAndNotify(2, 2, 2); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(i);
        w1.geometry = w2.geometry = 0;
        model.answer = ScriptedModel::Answer::Yes;
        EXPECT_TRUE(edits[i](model, c));
        EXPECT_EQ(w1.geometry, 1);
        EXPECT_EQ(w2.geometry, 1);

        // The counters are not reset after the successful edit, so a final value of 1 shows that
        // neither the refusal nor the throw notified anyone.
        model.answer = ScriptedModel::Answer::No;
        EXPECT_FALSE(edits[i](model, c));
        model.answer = ScriptedModel::Answer::Throw;
        EXPECT_THROW(edits[i](model, c), std::runtime_error);
        EXPECT_EQ(w1.geometry, 1);
        EXPECT_EQ(w2.geometry, 1);
    }
}

TEST(EventWatcher, WatchersAreCalledInOrderOfConstructionAndNeverAfterDestruction)
{
    NotifyGeometryChanged(); // nobody registered: nothing happens

    // Declared before the recorders, which keep a pointer to it, so it outlives them.
    std::vector<int> order;
    struct Recorder : CEventWatcher {
        std::vector<int>* order;
        int tag;
        Recorder(std::vector<int>* o, int t) : order(o), tag(t) {}
        void OnGeometryChanged() override { order->push_back(tag); }
        // Adding 10 tells the two events apart in one list: tag 3 records 3 for a geometry change
        // and 13 for a loaded file.
        void OnFileLoaded() override { order->push_back(10 + tag); }
    };
    Recorder first(&order, 1);
    // Held by pointer so that the middle watcher can be destroyed while its neighbours stay
    // registered.
    auto second = std::make_unique<Recorder>(&order, 2);
    Recorder third(&order, 3);
    EXPECT_TRUE(first.IsActive());
    NotifyGeometryChanged();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    second.reset();
    order.clear();
    NotifyGeometryChanged();
    NotifyFileLoaded();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 11, 13}));
}

} // namespace
