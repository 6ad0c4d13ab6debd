/*
 * Checks that watchers receive events just by being alive, and that a handler which raises an
 * event, or creates or destroys a watcher during one, is reported while the other watchers are
 * still called. Failed checks reach a shared list through a listener installed for the test's
 * length. The list is emptied between scenarios, so each can expect exactly one entry.
 */
#include "brenvik/EventWatcher.h"
#include "bv/InternalCheck.h"
#include "camlib/Stock.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> failedChecks;

void Record(const char* text, const char*, int)
{
    failedChecks.push_back(text);
}

// Runs a handler once, on the first geometry event.
struct Misbehaving : CEventWatcher {
    std::function<void()> handler;
    int calls = 0;
    void OnGeometryChanged() override
    {
        // The count goes up before the handler runs, so a nested or later call finds it above 0
        // and doesn't run the handler again.
        if (calls++ == 0 && handler)
            handler();
    }
};

// Restoring the previous listener in the destructor covers an ASSERT that leaves the test early.
struct CheckListener {
    InternalCheckListener previous;
    CheckListener() : previous(SetInternalCheckListener(Record)) { failedChecks.clear(); }
    ~CheckListener() { SetInternalCheckListener(previous); }
};

} // namespace

TEST(EventWatcher, EveryWatcherGetsTheSameStockObject)
{
    EventCounter a, b, c;
    const auto stock = MakeRectStock(Point(0, 0, 0), Point(1, 2, 3));
    NotifyStockChanged(stock);
    for (const EventCounter* w : {&a, &b, &c}) {
        ASSERT_EQ(w->stocks.size(), 1u);
        EXPECT_EQ(w->stocks[0], stock);
    }
    // One reference here and one in each of the three watchers' lists: 1 + 3 = 4, so notifying
    // keeps none itself.
    EXPECT_EQ(stock.use_count(), 4);
}

TEST(EventWatcher, HandlersThatNotifyCreateOrDestroyWatchersAreReportedNotDeadlocked)
{
    CheckListener listen;
    {
        SCOPED_TRACE("notify again");
        Misbehaving w;
        EventCounter after;
        w.handler = [] { NotifyFileLoaded(); };
        NotifyGeometryChanged();
        EXPECT_EQ(after.geometry, 1);
        EXPECT_EQ(after.files, 0);  // the nested event is dropped
        ASSERT_EQ(failedChecks.size(), 1u);
        EXPECT_EQ(failedChecks[0], "an event handler raised another event");
    }
    failedChecks.clear();
    {
        SCOPED_TRACE("create");
        Misbehaving w;
        std::unique_ptr<EventCounter> made;
        w.handler = [&] { made = std::make_unique<EventCounter>(); };
        NotifyGeometryChanged();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->geometry, 0);  // not part of the walk under way
        // The handler is spent by now, so this event adds no second failed check.
        NotifyGeometryChanged();
        EXPECT_EQ(made->geometry, 1);
        ASSERT_EQ(failedChecks.size(), 1u);
        EXPECT_EQ(failedChecks[0], "an event handler created a watcher");
    }
    failedChecks.clear();
    {
        SCOPED_TRACE("destroy");
        Misbehaving w;
        // Held by pointer so that the handler can destroy it in the middle of the walk.
        auto doomed = std::make_unique<EventCounter>();
        EventCounter last;
        w.handler = [&] { doomed.reset(); };
        NotifyGeometryChanged();  // the destroyed watcher is skipped, the rest still called
        EXPECT_EQ(last.geometry, 1);
        NotifyGeometryChanged();
        EXPECT_EQ(last.geometry, 2);
        ASSERT_EQ(failedChecks.size(), 1u);
        EXPECT_EQ(failedChecks[0], "an event handler destroyed a watcher");
    }
}
