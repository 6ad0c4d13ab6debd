/*
 * Edits a document's model and stock through the undoable functions and checks both the result and
 * what undoing brings back. An edit returns a record, or null when it refuses; the tests then undo
 * that record directly or push it on the document's undo stack first. Apart from the replacement
 * test at the end, they start from the same part, support and stock. Event counters are created
 * after the setup, so that they count only the edit under test.
 */
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "bv/dimension.h"
#include "camlib/CamSetup.h"
#include "test_ops.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The default tolerance suits boxes that are only scaled or copied; a model turned and turned back
// picks up rounding and needs a looser one.
void ExpectBox(const BoundingBox& got, const Point& lo, const Point& hi, double tol = 1e-9)
{
    EXPECT_NEAR(got.min.x, lo.x, tol);
    EXPECT_NEAR(got.min.y, lo.y, tol);
    EXPECT_NEAR(got.min.z, lo.z, tol);
    EXPECT_NEAR(got.max.x, hi.x, tol);
    EXPECT_NEAR(got.max.y, hi.y, tol);
    EXPECT_NEAR(got.max.z, hi.z, tol);
}


// A part 10..40 x 10..30 x 0..8 with a support body beside it, in a larger stock.
std::shared_ptr<CBrenvikDoc> PartInStock()
{
    // The stock's margins around the part are uneven on purpose: 10 below and 20 above in x, 10
    // each side in y, 2 each side in z. A refit that mixed up the sides would show.
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(BoxModel(Point(10, 10, 0), Point(40, 30, 8), true));
    doc->GetJob()->SetStock(MakeRectStock(Point(0, 0, -2), Point(60, 40, 10)));
    return doc;
}

// Passing true leaves the support body out, so the box is that of the part alone.
BoundingBox PartBox(const CBrenvikDoc& doc)
{
    return doc.GetGeometry()->GetBoundingBox(true);
}

} // namespace

TEST(DocEdits, ScaleAndUndoRestoreModelOutlinesAndTheEarlierStock)
{
    auto doc = PartInStock();
    const auto job = doc->GetJob();
    CPolyline outline;
    outline << Point(1, 2, 3) << Point(4, 5, 6);
    job->GetMachineBoundary().push_back(outline);
    job->GetMachineExclusion().push_back(outline);
    job->SetProgramZero(Point(5, 5, 5));
    EventCounter events;

    auto record = ScaleGeometryUndoable(doc, 2, 2, 2);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetName(), L"Scale Geometry");
    EXPECT_EQ(events.geometry, 1);
    // Scaling is about the origin, so 10..40 in x becomes 20..80. The stock's margins are not
    // scaled: 10 below and 20 above give 10..100.
    ExpectBox(PartBox(*doc), Point(20, 20, 0), Point(80, 60, 16));
    // Refitted with the margins it had around the part, supports left out.
    ExpectBox(BoxOf(job->GetStock()), Point(10, 10, -2), Point(100, 70, 18));
    EXPECT_EQ(job->GetMachineBoundary()[0].GetPoint(1), Point(8, 10, 12));
    // The zero placed by hand stays where it was put.
    EXPECT_EQ(Anchors(*job), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(job->GetProgramZero(), Point(5, 5, 5));

    // The edit has not put its record on the stack; without this push the document would have
    // nothing of it to undo.
    ASSERT_TRUE(doc->PushUndo(record));
    EXPECT_TRUE(doc->Undo());
    ExpectBox(PartBox(*doc), Point(10, 10, 0), Point(40, 30, 8));
    ExpectBox(BoxOf(job->GetStock()), Point(0, 0, -2), Point(60, 40, 10));
    EXPECT_EQ(job->GetMachineBoundary()[0].GetPoint(1), Point(4, 5, 6));
    EXPECT_EQ(job->GetMachineExclusion()[0].GetPoint(0), Point(1, 2, 3));
    EXPECT_EQ(Anchors(*job), (std::vector<int>{3, 3, 3}));
}

TEST(DocEdits, ScaleByOneStillNotifiesAndKeepsTheStockAndTheAnchors)
{
    auto doc = PartInStock();
    // Anchors are per axis: 0 is the stock's low side, 1 the high side and 2 the middle, while 3
    // marks a zero placed by hand. So 2, 2, 0 gives (0+60)/2 = 30, (0+40)/2 = 20 and -2.
    doc->GetJob()->SetProgramZeroAnchors(2, 2, 0);
    EventCounter events;
    ASSERT_TRUE(ScaleGeometryUndoable(doc, 1, 1, 1));
    EXPECT_EQ(events.geometry, 1);
    ExpectBox(PartBox(*doc), Point(10, 10, 0), Point(40, 30, 8));
    ExpectBox(BoxOf(doc->GetJob()->GetStock()), Point(0, 0, -2), Point(60, 40, 10));
    EXPECT_EQ(Anchors(*doc->GetJob()), (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(doc->GetJob()->GetProgramZero(), Point(30, 20, -2));
}

TEST(DocEdits, UnusableScaleFactorsAreRefused)
{
    const double bad[] = {0.0, std::numeric_limits<double>::infinity(), std::nan("")};
    for (double f : bad) {
        SCOPED_TRACE(f);
        auto doc = PartInStock();
        const auto stock = doc->GetJob()->GetStock();
        EventCounter events;
        // The bad factor goes in y here and in x below, so one unusable factor among good ones is
        // enough to refuse the edit. The refusal must come before anything changes: no event is
        // sent and the stock stays the same object.
        EXPECT_EQ(ScaleGeometryUndoable(doc, 1, f, 1), nullptr);
        ScaleDocument(doc, f, 1, 1);
        EXPECT_EQ(events.Total(), 0);
        EXPECT_EQ(doc->GetJob()->GetStock(), stock);
        ExpectBox(PartBox(*doc), Point(10, 10, 0), Point(40, 30, 8));
    }
}

TEST(DocEdits, RotateAndUndoBringBackTheModelAndTheOldStockObject)
{
    struct Case {
        std::shared_ptr<undo::bvUndo> (*edit)(std::shared_ptr<CBrenvikDoc>, const Point&, double);
        const wchar_t* name;
    };
    const Case cases[] = {{RotateGeometryXUndoable, L"Rotate X Geometry"},
                          {RotateGeometryYUndoable, L"Rotate Y Geometry"},
                          {RotateGeometryZUndoable, L"Rotate Z Geometry"}};
    for (const Case& c : cases) {
        // Narrows the name character by character, which is enough as the names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        auto doc = PartInStock();
        const auto oldStock = doc->GetJob()->GetStock();
        // The pivot is the part's centre: (10+40)/2, (10+30)/2, (0+8)/2.
        auto record = c.edit(doc, Point(25, 20, 4), 90);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->GetName(), c.name);
        EXPECT_NE(doc->GetJob()->GetStock(), oldStock);
        EXPECT_TRUE(record->Undo());
        ExpectBox(PartBox(*doc), Point(10, 10, 0), Point(40, 30, 8), 1e-4);
        // Compares pointers: undo must put back the stock object itself, not a fresh one of equal
        // size.
        EXPECT_EQ(doc->GetJob()->GetStock(), oldStock);
    }
}

TEST(DocEdits, SetStockUndoBringsBackTheSameObjectPlacedByTheCurrentAnchors)
{
    auto doc = PartInStock();
    const auto job = doc->GetJob();
    const auto oldStock = job->GetStock();
    auto record = SetStockUndoable(doc, MakeRectStock(Point(0, 0, 0), Point(5, 5, 5)));
    EXPECT_EQ(record->GetName(), L"SetStock");
    // Changed between the edit and its undo. The returning stock takes its zero from the anchors
    // in force now, its high corner (60, 40, 10), not from the zero it had before the edit.
    ASSERT_TRUE(job->SetProgramZeroAnchors(1, 1, 1));
    EventCounter events;
    EXPECT_TRUE(record->Undo());
    EXPECT_EQ(job->GetStock(), oldStock);
    ASSERT_EQ(events.stocks.size(), 1u);
    EXPECT_EQ(events.stocks[0], oldStock);
    EXPECT_EQ(job->GetProgramZero(), Point(60, 40, 10));
}

TEST(DocEdits, FitsLeaveSupportsOutAndNeedAModel)
{
    auto doc = PartInStock();
    auto fit = FitStockToGeometryUndoable(doc);
    ASSERT_TRUE(fit);
    ExpectBox(BoxOf(doc->GetJob()->GetStock()), Point(10, 10, 0), Point(40, 30, 8));

    // Set to values the fit would not give, so the checks below show that both are overwritten.
    doc->GetJob()->SetProgramZero(Point(0, 0, 0));
    doc->GetJob()->SetMaxDepth(1);
    auto fitAndZero = FitStockAndZeroUndoable(doc);
    ASSERT_TRUE(fitAndZero);
    // The fitted stock's low x and y corner at its top; the depth is its full height, 8 - 0.
    EXPECT_EQ(doc->GetJob()->GetProgramZero(), Point(10, 10, 8));
    EXPECT_EQ(doc->GetJob()->GetMaxDepth(), 8.0);

    doc->SetGeometry(nullptr);
    const auto stock = doc->GetJob()->GetStock();
    EXPECT_EQ(FitStockToGeometryUndoable(doc), nullptr);
    EXPECT_EQ(FitStockAndZeroUndoable(doc), nullptr);
    // Unlike the fits, a rotation without a model still returns a record, and it leaves the stock
    // alone.
    EXPECT_TRUE(RotateGeometryZUndoable(doc, Point(0, 0, 0), 90));
    EXPECT_EQ(doc->GetJob()->GetStock(), stock);
}

TEST(DocEdits, ResetJobForANewModel)
{
    auto doc = PartInStock();
    const auto job = doc->GetJob();
    // More than one setup, so that the loop below can tell a reset of all of them from a reset of
    // the current one.
    job->MakeFlipJob();
    job->AddMachineOp(std::make_shared<TestOp3D>());
    job->GetMachineBoundary().push_back(CPolyline());
    job->GetMachineExclusion().push_back(CPolyline());
    // Leaves something to undo, so that CanUndo answering false at the end shows the history was
    // cleared.
    doc->PushUndo(SetStockUndoable(doc, MakeRectStock(Point(0, 0, 0), Point(1, 1, 1))));

    EXPECT_FALSE(ResetJobForNewGeometry(nullptr, Dimension::FromInch(0.1)));
    ASSERT_TRUE(ResetJobForNewGeometry(doc, Dimension::FromInch(0.1)));
    // The height is given as a dimension and read back in millimetres: 0.1 inch is 2.54.
    EXPECT_NEAR(job->GetRetractHeight(), 2.54, 1e-12);
    for (const auto& setup : job->GetSetups())
        EXPECT_EQ(setup->GetOpCount(), 0u);
    EXPECT_TRUE(job->GetMachineBoundary().empty());
    EXPECT_TRUE(job->GetMachineExclusion().empty());
    EXPECT_EQ(job->GetMaxDepth(), 8.0);
    ExpectBox(BoxOf(job->GetStock()), Point(10, 10, 0), Point(40, 30, 8));
    EXPECT_FALSE(doc->CanUndo());
}

TEST(DocEdits, RecordsOfADocumentThatIsGoneAnswerFalse)
{
    // Declared outside the block so that the records outlive the document. They must not own it: a
    // record that did would keep it alive, and its undo would not answer false.
    std::vector<std::shared_ptr<undo::bvUndo>> records;
    {
        auto doc = PartInStock();
        records.push_back(SetStockUndoable(doc, MakeRectStock(Point(0, 0, 0), Point(1, 1, 1))));
        records.push_back(ScaleGeometryUndoable(doc, 2, 2, 2));
        records.push_back(RotateGeometryYUndoable(doc, Point(0, 0, 0), 30));
        records.push_back(FitStockAndZeroUndoable(doc));
    }
    for (const auto& record : records) {
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->Undo());
    }
}

TEST(DocEdits, ReplaceGeometryInstallsTheModel)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    EventCounter events;
    auto model = BoxModel(Point(0, 0, 0), Point(1, 1, 1));
    ReplaceGeometry(doc, model);
    // The document holds the very model it was given, not a copy.
    EXPECT_EQ(doc->GetGeometry(), model);
    EXPECT_EQ(events.geometry, 1);
}
