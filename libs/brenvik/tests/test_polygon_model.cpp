/*
 * Checks a polygon model made of a part, support bodies and support records through what can be
 * seen from outside: extents and boxes, the change counter, copying, line intersection, JSON, and
 * the two geometries made for machining. Many tests start from one shared fixture whose three
 * pieces lie apart in x, so a figure such as -6, 10 or 20 tells which piece was counted. Two
 * pieces of state run through the tests: the counter, which some edits leave alone, and results
 * kept between calls, which must still follow those edits.
 */
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "bv/Polyline2d.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/PolygonGeometry.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"

#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include "../../bv/tests/cancel_once_started.h"
#include "../../bv/tests/point_checks.h"

namespace {

// Tests starting from PartBodyAndRecord take this before an edit and compare the difference,
// because AddObject has already raised it there. A copied, freshly read or untouched empty model
// is expected to stand at 0.
int Count(const CGeometry& g)
{
    return g.GetChangeCount().GetCount();
}

// A part 0..10 x 0..4 x 0..2, a support body (kind 4) beside it, and a fixed
// support record running from the part out to x = 20.
std::shared_ptr<CPolygonModel2> PartBodyAndRecord()
{
    // The order matters to the tests that use indices: object 0 is the part, object 1 the body,
    // and the record is support 0.
    auto model = std::make_shared<CPolygonModel2>();
    auto part = MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(10, 4, 2)));
    part->SetName(L"part");
    model->AddObject(part);
    auto body = MakePolygonObject(kPolygonSupport, BoxMesh(Point(-6, 0, 0), Point(-5, 4, 1)));
    body->SetName(L"body");
    model->AddObject(body);
    PolygonSupport record;
    // The record starts 1 inside the part, whose side is at x = 10. With size 1 by 1 about the
    // line y = 2, z = 1, it fills y 1.5 to 2.5 and z 0.5 to 1.5.
    record.SetFixed(Point(9, 2, 1), Point(20, 2, 1));
    record.SetSize(1, 1);
    // A fixed record carries both its ends, so an empty box is enough here. EXPECT is used because
    // a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(model->AddSupport(record, BoundingBox()));
    return model;
}

TEST(PolygonModel, EmptyModelAnswers)
{
    CPolygonModel2 model;
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_TRUE(model.IsPolygonModel());
    EXPECT_FALSE(model.Is2D());
    // Starting from 1 shows that CalcExtents really writes zeros for an empty model. The boxes
    // below tell emptiness differently, by being invalid, so zero extents alone do not tell an
    // empty model from a real one at the origin.
    Point lo(1, 1, 1), hi(1, 1, 1);
    EXPECT_TRUE(model.CalcExtents(lo, hi));
    EXPECT_EQ(lo, Point(0, 0, 0));
    EXPECT_EQ(hi, Point(0, 0, 0));
    EXPECT_FALSE(model.GetBoundingBox(false).IsValid());
    EXPECT_FALSE(model.GetBoundingBox(CoordFrame(), true).IsValid());

    const json_value v = model.ToJSON(1.0);
    std::string type;
    ASSERT_TRUE(v.Get("type").GetString(type, false));
    EXPECT_EQ(type, "polygon");
    // The three lists must be present as arrays even with nothing in them, so a reader of the
    // export can loop over them without testing for the key.
    for (const char* key : {"model", "edges", "check_surfaces"}) {
        EXPECT_TRUE(v.Get(key).IsArray()) << key;
        EXPECT_EQ(v.Get(key).Size(), 0) << key;
    }
}

TEST(PolygonModel, ExtentsAndBoxesWithAndWithoutSupports)
{
    auto model = PartBodyAndRecord();
    Point lo, hi;
    // The extents cover the part alone: neither the body at x = -6 nor the record's end at x = 20
    // shows in them. They agree with the box asked for with true.
    ASSERT_TRUE(model->CalcExtents(lo, hi));
    EXPECT_EQ(lo, Point(0, 0, 0));
    EXPECT_EQ(hi, Point(10, 4, 2));
    const BoundingBox part = model->GetBoundingBox(true);
    EXPECT_EQ(part.GetMin(), Point(0, 0, 0));
    EXPECT_EQ(part.GetMax(), Point(10, 4, 2));
    // With false the supports count too: the body gives the lower x of -6, the record the upper x
    // of 20, while the upper y and z still come from the part.
    const BoundingBox all = model->GetBoundingBox(false);
    EXPECT_EQ(all.GetMin(), Point(-6, 0, 0));
    ExpectNear(all.GetMax(), Point(20, 4, 2), 1e-5);

    CoordFrame frame;
    // The frame is only shifted, so its coordinates are the model's less the origin: -6 - 1 = -7
    // and 20 - 1 = 19 in x, 2 - 3 = -1 for the top.
    frame.SetOrigin(Point(1, 2, 3));
    const BoundingBox inFrame = model->GetBoundingBox(frame, false);
    ExpectNear(inFrame.GetMin(), Point(-7, -2, -3), 1e-5);
    ExpectNear(inFrame.GetMax(), Point(19, 2, -1), 1e-5);

    // The flat export: the part's triangles under "model", the body's under
    // "check_surfaces", the records' not at all; corners scaled, normals not.
    const json_value v = model->ToJSON(2.0);
    // A box has six sides of two triangles, hence 12 in each list. The record's 120 triangles
    // would show at once in either figure.
    EXPECT_EQ(v.Get("model").Size(), 12);
    EXPECT_EQ(v.Get("check_surfaces").Size(), 12);
    double x = 0;
    // This corner lies at x = 10 in the order BoxMesh gives its faces, and the scale of 2 makes it
    // 20. Another face order in the fixture would need another index here.
    ASSERT_TRUE(v.Get("model").Item(2).Item(1).Get("x").GetDouble(x, true));
    EXPECT_EQ(x, 20.0);
}

TEST(PolygonModel, CutterLocationGeometryFlagsOnlyTheSupportRecords)
{
    auto model = PartBodyAndRecord();
    const BoundingBox recordBox = model->GetSupport(0).GetBounds();
    // The second argument is the size below which triangles may enter as points; at 0 that does
    // not come into play, so the triangle counts below hold.
    auto cl = model->MakeCLGeometry(1.0, 0.0, 0.001, bv::progress::Create());
    ASSERT_TRUE(cl);
    EXPECT_TRUE(cl->IsBuilt());
    int plain = 0, flagged = 0;
    for (const auto& t : cl->GetTriangles()) {
        if (!t.IsFlagged()) {
            ++plain;
            continue;
        }
        ++flagged;
        // A triangle of the part or the body flagged by mistake would fail here: the body lies
        // wholly below x = -5, and the part's top and bottom reach back to x = 0, while the record
        // begins at 9.
        for (const Point& p : {Point(t.GetV0()), Point(t.GetV1()), Point(t.GetV2())}) {
            EXPECT_GE(p.x, recordBox.GetMin().x - 1e-5);
            EXPECT_LE(p.y, recordBox.GetMax().y + 1e-5);
        }
    }
    // Top and bottom of the part and of the body; the walls are vertical.
    EXPECT_EQ(plain, 8);
    // The record has 120 triangles and need not bring them all in, so only a range is asked for.
    // The body, though a support by kind, must stay among the plain ones.
    EXPECT_GT(flagged, 0);
    EXPECT_LE(flagged, 120);
}

TEST(PolygonModel, SmallTrianglesEnterAsPointsOnlyWhileTheTuningSaysSo)
{
    CPolygonModel2 model;
    model.AddObject(MakePolygonObject(kPolygonPart, RectangleMesh(0, 0, 1, 1, 0)));
    // The tuning is kept outside the model, so its value is remembered here and put back after the
    // loop for whatever runs next.
    const bool saved = GetSmallTrianglesAsPoints();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        SetSmallTrianglesAsPoints(on);
        // The point size of 1.5 is above even the diagonal of the unit square, about 1.414, so
        // both its triangles count as small.
        auto cl = model.MakeCLGeometry(1.0, 1.5, 0.001, bv::progress::Create());
        ASSERT_TRUE(cl);
        EXPECT_EQ(cl->GetTriangles().size(), on ? 0u : 2u);
        if (on) {
            // Two triangles give three points each. The corners on the shared diagonal are entered
            // twice, not merged, which makes 6 and not 4.
            EXPECT_EQ(cl->GetPoints().size(), 6u);
            EXPECT_TRUE(cl->GetLines().empty());
            for (const auto& p : cl->GetPoints())
                EXPECT_FLOAT_EQ(p.GetNormal().z, 1.0f);
        }
    }
    SetSmallTrianglesAsPoints(saved);
    // A triangle as large as the point size is entered whole.
    EXPECT_EQ(model.MakeCLGeometry(1.0, 1.0, 0.001, bv::progress::Create())->GetTriangles().size(), 2u);
}

TEST(PolygonModel, CancelledCutterLocationGeometryIsEmpty)
{
    std::vector<CFace2> faces;
    // 250 by 250 squares of two triangles make 125000, enough work for the cancel to arrive while
    // the build is running. The heights cycle through 0, 0.1 and 0.2, so squares that share a side
    // never lie level.
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x)
            for (const CFace2& f : RectangleMesh(x, y, x + 1, y + 1, (x + y) % 3 * 0.1))
                faces.push_back(f);
    CPolygonModel2 model;
    model.AddObject(MakePolygonObject(kPolygonPart, faces));
    auto progress = bv::progress::Create();
    auto cl = RunCancelledOnceStarted(progress, [&] { return model.MakeCLGeometry(1.0, 0.0, 0.001, progress); });
    // A cancelled build gives a null pointer and no half-filled geometry, so a caller must test
    // the result before using it.
    EXPECT_FALSE(cl);
}

TEST(PolygonModel, WhichEditsRaiseTheChangeCounter)
{
    struct Case {
        const char* name;
        std::function<void(CPolygonModel2&)> edit;
        // How far the counter must rise. It is compared exactly, so an edit that works through
        // several steps inside must still count as one.
        int raise;
    };
    CoordFrame frame;
    frame.SetOrigin(Point(1, 1, 1));
    // The last three edits change the model and leave the counter alone. Code that watches only
    // the counter will not notice them, so whoever calls them must announce the change, for
    // instance with Changed.
    const std::vector<Case> cases = {
        {"AddObject", [](CPolygonModel2& m) { m.AddObject(MakePolygonObject(kPolygonPart)); }, 1},
        {"Translate", [](CPolygonModel2& m) { m.Translate(Point(1, 0, 0)); }, 1},
        {"Scale", [](CPolygonModel2& m) { m.Scale(2, 2, 2); }, 1},
        {"Transform", [frame](CPolygonModel2& m) { m.Transform(frame, true); }, 1},
        {"RotateX", [](CPolygonModel2& m) { m.RotateX(Point(0, 0, 0), 30); }, 1},
        {"RemoveSupport", [](CPolygonModel2& m) { m.RemoveSupport(0); }, 1},
        {"ClearSupports", [](CPolygonModel2& m) { m.ClearSupports(); }, 1},
        {"RebuildSupports", [](CPolygonModel2& m) { EXPECT_TRUE(m.RebuildSupports(BoundingBox())); }, 1},
        {"CheckAll", [](CPolygonModel2& m) { EXPECT_TRUE(m.CheckAll()); }, 1},
        {"ClearObjects", [](CPolygonModel2& m) { m.ClearObjects(); }, 1},
        {"RemoveObject", [](CPolygonModel2& m) { m.RemoveObject(1); }, 0},
        {"RemoveSupportObjects", [](CPolygonModel2& m) { m.RemoveSupportObjects(); }, 0},
        {"SetIs2D", [](CPolygonModel2& m) { m.SetIs2D(true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case keeps the cases independent: ClearObjects, for one, would
        // leave nothing for those after it.
        auto model = PartBodyAndRecord();
        const int before = Count(*model);
        c.edit(*model);
        EXPECT_EQ(Count(*model), before + c.raise);
    }
    CPolygonModel2 none;
    // With no objects CheckAll returns false, while RebuildSupports returns true, since no record
    // can fail. Neither raises the counter here, although both do on the fixture.
    EXPECT_FALSE(none.CheckAll());
    EXPECT_TRUE(none.RebuildSupports(BoundingBox()));
    EXPECT_EQ(Count(none), 0);
}

TEST(PolygonModel, RotateZAboutTheCentreKeepsTheCentreAndRaisesTheCounterByOne)
{
    CPolygonModel2 model;
    model.AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(10, 4, 2))));
    Point lo, hi;
    model.CalcExtents(lo, hi);
    const Point centre = (lo + hi) / 2;
    const int before = Count(model);
    // The centre is (5, 2, 1) and the half sides 5 and 2 change places under a quarter turn: x
    // becomes 5 - 2 to 5 + 2, that is 3 to 7, and y becomes 2 - 5 to 2 + 5, that is -3 to 7.
    EXPECT_TRUE(model.RotateZ(centre, 90));
    EXPECT_EQ(Count(model), before + 1);
    model.CalcExtents(lo, hi);
    ExpectNear((lo + hi) / 2, centre, 1e-5);
    ExpectNear(lo, Point(3, -3, 0), 1e-5);
    ExpectNear(hi, Point(7, 7, 2), 1e-5);
}

TEST(PolygonModel, RemoveObjectMakesTheNextExtentsRecompute)
{
    auto model = PartBodyAndRecord();
    model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(30, 1, 1))));
    Point lo, hi;
    // This first call matters: it gives the model extents reaching 30 that it could wrongly hand
    // out again after the removal.
    model->CalcExtents(lo, hi);
    EXPECT_EQ(hi.x, 30);
    const int before = Count(*model);
    // The counter does not move, so the extents must be dropped by the removal itself and cannot
    // depend on a comparison of counters.
    model->RemoveObject(2);
    EXPECT_EQ(Count(*model), before);
    model->CalcExtents(lo, hi);
    EXPECT_EQ(hi.x, 10);
}

TEST(PolygonModel, CopySharesNothingWithItsSource)
{
    auto model = PartBodyAndRecord();
    // The source's counter is above 0 here, so the 0 expected of the copy shows that the count is
    // not carried over.
    model->Changed();
    auto copy = std::static_pointer_cast<CPolygonModel2>(model->Clone());
    EXPECT_EQ(Count(*copy), 0);
    EXPECT_NE(copy->GetUUID(), model->GetUUID());
    ASSERT_EQ(copy->GetObjectCount(), 2);
    EXPECT_EQ(copy->GetSupportCount(), 1);
    // The objects are held by pointer, so equal pointers would mean that an edit through one model
    // reaches the other.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(copy->GetObject(i), model->GetObject(i));
    // The copy is edited both as a whole and through one of its objects; the source must keep its
    // place and its name after both.
    copy->Translate(Point(100, 0, 0));
    copy->GetObject(0)->SetName(L"changed");
    EXPECT_EQ(model->GetBoundingBox(true).GetMin(), Point(0, 0, 0));
    EXPECT_EQ(model->GetObject(0)->GetName(), L"part");
}

// Each calculation makes its target afresh from the model, and the targets
// share the model's outline cache: whatever way the model changes, even
// without raising its counter, the next target's outline is the model's own.
TEST(PolygonModel, EveryTargetTracesTheModelAsItIsNow)
{
    auto model = PartBodyAndRecord();
    // Makes a new target at each call and returns the smallest x of its outline. With no loops the
    // result would stay at 1e300 and fail the comparisons below.
    const auto outlineLeft = [&] {
        double left = 1e300;
        for (const CPolyline2d& loop : model->MakeCAMGeometry()->GetOutline(0))
            for (const Point2d& p : loop.points)
                left = std::min(left, p.x);
        return left;
    };
    const double first = outlineLeft();
    // Nothing has changed between the two calls, so the second target must give the same outline
    // whether it is traced again or taken from the cache.
    EXPECT_NEAR(outlineLeft(), first, 1e-12);
    model->Translate(Point(5, 0, 0));
    EXPECT_NEAR(outlineLeft(), first + 5, 0.01);
    // An object moved in place, the counter left alone.
    const int count = Count(*model);
    // The outline moves by 5 + 2 = 7 in all while the counter stands still, so the counter alone
    // cannot decide whether a cached outline still fits.
    model->GetObject(0)->Translate(2, 0, 0);
    model->InvalidateExtents();
    ASSERT_EQ(Count(*model), count);
    EXPECT_NEAR(outlineLeft(), first + 7, 0.01);
    model->RemoveObject(0);
    // The body and the record are still in the model, but they are supports and give no outline,
    // so nothing is left once the part has gone.
    EXPECT_TRUE(model->MakeCAMGeometry()->GetOutline(0).empty());
}

TEST(PolygonModel, IntersectLineGivesEntryAndExit)
{
    CPolygonModel2 model;
    model.AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(10, 4, 2))));
    Point first(-1, -1, -1), last(-1, -1, -1);
    // The results are ordered by the parameter from the first point to the second: x = 0 is at
    // 5/20 = 0.25 and x = 10 at 15/20 = 0.75. The start values of -1 lie off the box, so an output
    // left unset would show.
    ASSERT_TRUE(model.IntersectLine(Point(-5, 2, 1), Point(15, 2, 1), first, last));
    ExpectNear(first, Point(0, 2, 1), 1e-5);
    ExpectNear(last, Point(10, 2, 1), 1e-5);
    // From inside: the wall behind a has a negative parameter and comes first.
    ASSERT_TRUE(model.IntersectLine(Point(5, 2, 1), Point(15, 2, 1), first, last));
    ExpectNear(first, Point(0, 2, 1), 1e-5);
    ExpectNear(last, Point(10, 2, 1), 1e-5);
    // Reversed direction swaps them.
    ASSERT_TRUE(model.IntersectLine(Point(5, 2, 1), Point(-15, 2, 1), first, last));
    ExpectNear(first, Point(10, 2, 1), 1e-5);
    ExpectNear(last, Point(0, 2, 1), 1e-5);
    // A miss leaves the outputs alone.
    Point f(7, 7, 7), l(8, 8, 8);
    EXPECT_FALSE(model.IntersectLine(Point(-5, 9, 1), Point(15, 9, 1), f, l));
    EXPECT_EQ(f, Point(7, 7, 7));
    EXPECT_EQ(l, Point(8, 8, 8));
}

TEST(PolygonModel, TransformMapsObjectsAndSupportRecordsAlike)
{
    auto model = PartBodyAndRecord();
    CoordFrame frame;
    frame.SetRotation(Point(0, 0, 1), M_PI / 2);
    const int before = Count(*model);
    model->Transform(frame, true);
    EXPECT_EQ(Count(*model), before + 1);
    // A quarter turn: the record's far end and the part's far corner go where
    // the frame takes them.
    BoundingBox record, part;
    // The record's opposite corners are its line's ends less and plus half its size. Extend sorts
    // them after the turn, which may swap lower and upper; two corners are enough only because a
    // quarter turn keeps a box parallel to the axes.
    record.Extend(frame.Transform(Point(9, 1.5, 0.5)));
    record.Extend(frame.Transform(Point(20, 2.5, 1.5)));
    part.Extend(frame.Transform(Point(0, 0, 0)));
    part.Extend(frame.Transform(Point(10, 4, 2)));
    ExpectNear(model->GetSupport(0).GetBounds().GetMin(), record.GetMin(), 1e-5);
    ExpectNear(model->GetSupport(0).GetBounds().GetMax(), record.GetMax(), 1e-5);
    ExpectNear(model->GetBoundingBox(true).GetMin(), part.GetMin(), 1e-5);
    ExpectNear(model->GetBoundingBox(true).GetMax(), part.GetMax(), 1e-5);
    // The record's own points stay as they were.
    EXPECT_EQ(model->GetSupport(0).GetEnd(), Point(20, 2, 1));
}

TEST(PolygonModel, MachiningTargetHoldsObjectsThenSupportRecords)
{
    auto model = PartBodyAndRecord();
    // MakeCAMGeometry returns a more general type, so the parts can be looked at only after this
    // cast.
    auto target = std::dynamic_pointer_cast<polygon_geometry>(model->MakeCAMGeometry());
    ASSERT_TRUE(target);
    ASSERT_EQ(target->GetPartCount(), 3);
    EXPECT_FALSE(target->GetPart(0)->IsAuxiliary());
    // The body is auxiliary because of its kind, unlike in the cutter location geometry, where its
    // triangles stay plain.
    EXPECT_TRUE(target->GetPart(1)->IsAuxiliary());
    EXPECT_TRUE(target->GetPart(2)->IsAuxiliary());
    EXPECT_EQ(target->GetPart(2)->GetTriangleCount(), 120u);
    // With true the auxiliary parts are left out; otherwise the record would take the upper x to
    // 20.
    const BoundingBox box = target->GetBoundingBox(true);
    EXPECT_EQ(box.GetMax(), Point(10, 4, 2));
}

TEST(PolygonModel, JobFileFormRoundTripsKindsNamesTrianglesAndSupports)
{
    auto model = PartBodyAndRecord();
    // A new model is not 2D, so only a flag that was really written and read can come back true.
    model->SetIs2D(true);
    json_value v;
    // The second argument gives the direction: 0 writes the model into the value, 1 reads it back.
    ASSERT_TRUE(JsonArchive(v, 0, *model));

    CPolygonModel2 back;
    ASSERT_TRUE(JsonArchive(v, 1, back));
    // Reading brings in objects without counting as an edit, so a model just loaded starts at 0.
    EXPECT_EQ(Count(back), 0);
    EXPECT_TRUE(back.Is2D());
    ASSERT_EQ(back.GetObjectCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& a = *model->GetObject(i);
        const auto& b = *back.GetObject(i);
        EXPECT_EQ(b.GetKind(), a.GetKind());
        EXPECT_EQ(b.GetName(), a.GetName());
        ASSERT_EQ(b.GetTriangleCount(), a.GetTriangleCount());
        for (int t = 0; t < static_cast<int>(a.GetTriangleCount()); ++t)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(b.GetTriangle(t).v[k].IsIdentical(a.GetTriangle(t).v[k]));
    }
    ASSERT_EQ(back.GetSupportCount(), 1);
    EXPECT_TRUE(back.GetSupport(0).IsFixed());
    EXPECT_EQ(back.GetSupport(0).GetTriangles().size(), 120u);
    // The stored extents are recomputed when asked.
    Point lo, hi;
    back.CalcExtents(lo, hi);
    EXPECT_EQ(hi, Point(10, 4, 2));

    // A bad object entry stops the read, keeping the objects before it.
    v["objects"][1].SetInt(0);
    // Object 0 and the record are there although the read returns false. A caller must go by the
    // result, not by whether the model holds something.
    CPolygonModel2 partial;
    EXPECT_FALSE(JsonArchive(v, 1, partial));
    EXPECT_EQ(partial.GetObjectCount(), 1);
    EXPECT_EQ(partial.GetSupportCount(), 1);
}

// A face coordinate beyond a float (1e39) or beyond a double (1e999, read as
// infinite) is refused with the model, before it can reach the machining target.
TEST(PolygonModel, JobFileFormRefusesCoordinatesThatAreNotFiniteFloats)
{
    auto model = PartBodyAndRecord();
    json_value v;
    ASSERT_TRUE(JsonArchive(v, 0, *model));
    std::string text;
    v.Write(text);
    // The first corner's x is found by its text, so this depends on the writer putting x first and
    // adding no spaces. The assertion below stops the test if that form changes.
    const std::size_t at = text.find("\"triangles\":[[{\"x\":");
    ASSERT_NE(at, std::string::npos);
    const std::size_t number = at + std::string("\"triangles\":[[{\"x\":").size();
    const std::size_t end = text.find(',', number);
    for (const char* bad : {"1e39", "1e999", "-1e999"}) {
        json_value damaged;
        // Only the digits between the colon and the next comma are replaced, so the text stays
        // valid JSON and the refusal must come from the model's reader, not from Parse.
        ASSERT_TRUE(damaged.Parse(text.substr(0, number) + bad + text.substr(end)));
        CPolygonModel2 back;
        EXPECT_FALSE(JsonArchive(damaged, 1, back)) << bad;
        // A refused read may still leave objects behind, so whatever did get in is checked to be
        // finite.
        for (int i = 0; i < back.GetObjectCount(); ++i)
            for (const CFace2& f : back.GetObject(i)->Triangles())
                for (const Pointf& p : {f.v[0], f.v[1], f.v[2]})
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << bad;
    }
}

} // namespace
