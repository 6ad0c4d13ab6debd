/*
 * Checks the state a new CBrenvikDoc starts with, the events its setters raise, and what passes
 * from the old job to the new one in SetJob. Each test builds its own document. An EventCounter is
 * not handed the document it watches, so where it is declared decides which calls its totals
 * cover.
 */
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "camlib/CamSetup.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

TEST(Document, FreshDocument)
{
    // Declared before the document, so the zero total at the end covers construction as well as
    // the getters.
    EventCounter events;
    auto doc = std::make_shared<CBrenvikDoc>();
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsEmpty());
    ASSERT_TRUE(doc->GetJob());
    EXPECT_TRUE(doc->GetJob()->Is3AxisJob());
    EXPECT_EQ(doc->GetJob()->GetSetupCount(), 1);
    const MaterialDefinition m = doc->GetMaterial();
    EXPECT_EQ(m.name, "6061");
    EXPECT_EQ(m.group, "Aluminum");
    EXPECT_EQ(m.uuid, "");
    EXPECT_EQ(m.desc, "");
    EXPECT_EQ(m.chipload, 0.05);
    EXPECT_EQ(m.sfm, 300);
    EXPECT_EQ(m.power, 700);
    EXPECT_EQ(m.maxdoc, 5);
    EXPECT_EQ(m.finishAllowance, 0.05);
    EXPECT_EQ(m.plungeConstant, 4);
    EXPECT_EQ(doc->GetToolLibrary().GetCount(), 0);
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->GetUnits(), 1);
    EXPECT_EQ(events.Total(), 0);
}

TEST(Document, GeometryEventsOnlyForAModel)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    // Two counters, to show that one change reaches each listener once.
    EventCounter a, b;
    doc->SetGeometry(nullptr);
    EXPECT_EQ(doc->GetGeometry(), nullptr);
    EXPECT_EQ(a.Total() + b.Total(), 0);
    doc->SetGeometry(BoxModel(Point(0, 0, 0), Point(1, 1, 1)));
    EXPECT_EQ(a.geometry, 1);
    EXPECT_EQ(b.geometry, 1);
    MaterialDefinition steel;
    steel.name = "1018";
    doc->SetMaterial(steel);
    doc->GetToolLibrary();
    EXPECT_EQ(doc->GetMaterial().name, "1018");
    // Still the one event from the box: neither the new material nor reading the tool library
    // added to it.
    EXPECT_EQ(a.Total(), 1);
}

TEST(Document, SetJobCarriesRetractAndStockAndRefitsAFlatStock)
{
    struct Case {
        const char* name;
        Point stockMin, stockMax;
        bool refit;
    };
    const Case cases[] = {
        {"solid stock stays", Point(0, 0, 0), Point(100, 50, 20), false},
        {"flat in Z", Point(0, 0, 5), Point(100, 50, 5), true},
        {"flat in X", Point(3, 0, 0), Point(3, 50, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = std::make_shared<CBrenvikDoc>();
        // The support body reaches beyond the part: a refit must leave it out.
        doc->SetGeometry(BoxModel(Point(10, 10, 0), Point(40, 30, 8), true));
        const auto stock = MakeRectStock(c.stockMin, c.stockMax);
        doc->GetJob()->SetStock(stock);
        doc->GetJob()->SetRetractHeight(4.0);

        // Starts after the geometry, stock and retract height are set, so only SetJob's events are
        // counted.
        EventCounter events;
        auto job = std::make_shared<CJob>();
        doc->SetJob(job);
        EXPECT_EQ(doc->GetJob(), job);
        EXPECT_EQ(job->GetRetractHeight(), 4.0);
        // A refit raises one more stock event than the plain carry-over. Asserted, because back()
        // below needs a non-empty list.
        ASSERT_EQ(events.stocks.size(), c.refit ? 3u : 2u);
        EXPECT_EQ(events.stocks.back(), job->GetStock());
        if (c.refit) {
            const BoundingBox box = BoxOf(job->GetStock());
            EXPECT_EQ(box.min, Point(10, 10, 0));
            EXPECT_EQ(box.max, Point(40, 30, 8));
        } else {
            EXPECT_EQ(job->GetStock(), stock);
        }
    }
}

TEST(Document, SetJobWithItsOwnJobOrWithoutAModel)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    const auto job = doc->GetJob();
    job->SetRetractHeight(3.0);
    const auto stock = job->GetStock();
    EventCounter events;
    // Old and new job are the same object here, so carrying values across must not lose them.
    doc->SetJob(job);
    EXPECT_EQ(job->GetRetractHeight(), 3.0);
    EXPECT_EQ(job->GetStock(), stock);
    EXPECT_EQ(events.stocks.size(), 2u);

    // A flat stock and no model: nothing to fit to, the stock stays.
    doc->SetGeometry(nullptr);
    // job is still the document's current job, so this 10 by 10 by 0 stock is what the next SetJob
    // carries over.
    job->SetStock(MakeRectStock(Point(0, 0, 0), Point(10, 10, 0)));
    doc->SetJob(std::make_shared<CJob>());
    EXPECT_EQ(BoxOf(doc->GetJob()->GetStock()).GetSize().z, 0.0);
}
