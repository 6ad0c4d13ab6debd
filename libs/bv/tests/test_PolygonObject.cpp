/*
 * Checks what becomes of a triangle part and its edges when the part is checked, moved, copied,
 * cancelled or taken through JSON, and how the welding, joining and outline functions treat their
 * input. A typical case builds a mesh, calls the code and compares the revision, the edge list
 * pointer, the uuids or the bounds. JsonArchive takes 0 to write and 1 to read, so Written
 * supplies the values that are read back later. The edge switch and the triangle limit outlive a
 * call, and the cases that set them create an EdgeSettingsGuard first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "bv/ExtrudePolygons.h"
#include "bv/JsonArchive.h"
#include "bv/Polyline2d.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "cancel_once_started.h"
#include "edge_settings_guard.h"
#include "mesh_fixtures.h"
#include "slot_grille.h"

namespace {

using fixtures::Face;

// The closed unit box as free triangles with its edge polylines.
std::shared_ptr<bvPolygonObject> Box(double size = 1)
{
    return WeldTriangles(0, fixtures::Faces(fixtures::BoxIndexed(size)));
}

// Keeps the list order, so comparing two results also compares the order of the edges; UuidSet
// compares membership alone.
std::vector<std::string> Uuids(const bvPolygonObject& object)
{
    std::vector<std::string> ids;
    for (const PolygonEdge& e : *object.GetEdges())
        ids.push_back(e.uuid);
    return ids;
}

// A rotation may reorder the rebuilt edges; what matters is that each keeps its uuid.
std::set<std::string> UuidSet(const bvPolygonObject& object)
{
    const auto ids = Uuids(object);
    return {ids.begin(), ids.end()};
}

TEST(PolygonObject, CheckModelOfAnEmptyObjectChangesNothing)
{
    bvPolygonObject object;
    EXPECT_FALSE(object.CheckModel());
    EXPECT_EQ(object.GetRevision(), 0);
}

TEST(PolygonObject, CheckModelRemovesDegenerateTrianglesAndRebuildsEdges)
{
    std::vector<CFace2> faces = fixtures::FlatSquare();
    // The first two corners coincide, so the triangle has no area. Its normal is a usable one,
    // which leaves the corners as the only reason to remove it.
    faces.push_back(CFace2(Point(5, 5, 0), Point(5, 5, 0), Point(6, 5, 0), Point(0, 0, 1)));
    auto object = MakePolygonObject(0, faces, {}, {CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0))});
    const auto edgesBefore = object->GetEdges();
    EXPECT_TRUE(object->CheckModel());
    EXPECT_EQ(object->GetTriangleCount(), 2u);
    EXPECT_EQ(object->GetRevision(), 1);
    EXPECT_NE(object->GetEdges(), edgesBefore);

    // Nothing to remove: the revision and the edge list stay.
    const auto edgesNow = object->GetEdges();
    // Returns true although nothing was removed, so the result doesn't tell whether the part
    // changed; the revision does. An empty object gives false.
    EXPECT_TRUE(object->CheckModel());
    EXPECT_EQ(object->GetRevision(), 1);
    EXPECT_EQ(object->GetEdges(), edgesNow);
}

TEST(PolygonObject, CheckModelTurnsAWrongFacingTriangleAround)
{
    CFace2 f = Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The corners turn counterclockwise and give +z, the stored normal says -z. The normal wins:
    // corners 0 and 1 trade places and the normal stays.
    f.normal = Pointf(0, 0, -1);
    bvPolygonObject object(0, {f});
    EXPECT_TRUE(object.CheckModel());
    const CFace2& fixed = object.GetTriangle(0);
    EXPECT_EQ(fixed.v[0], f.v[1]);
    EXPECT_EQ(fixed.v[1], f.v[0]);
    EXPECT_FLOAT_EQ(fixed.normal.z, -1.0f);
    EXPECT_TRUE(fixed.CheckOrder());
}

// A face stored without a usable normal keeps its corners and faces the way
// they turn, through the check and through the moves that run it.
TEST(PolygonObject, AFaceWithoutNormalKeepsItsWinding)
{
    // Three kinds of unusable normal: zero length, not a number and infinite. None has a direction
    // to compare the corners with, so the corners decide and give +z.
    const Pointf none[] = {Pointf(0, 0, 0), Pointf(NAN, 0, 0), Pointf(0, INFINITY, 0)};
    for (const Pointf& normal : none) {
        SCOPED_TRACE(normal.x);
        CFace2 f = Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        f.normal = normal;
        bvPolygonObject object(0, {f});
        EXPECT_TRUE(object.CheckModel());
        ASSERT_EQ(object.GetTriangleCount(), 1u);
        const CFace2& checked = object.GetTriangle(0);
        EXPECT_EQ(checked.v[0], f.v[0]);
        EXPECT_EQ(checked.v[1], f.v[1]);
        EXPECT_FLOAT_EQ(checked.normal.z, 1.0f);

        // A fresh object, since the one above already has its normal repaired. Turning by 0
        // changes no direction, so a normal that points down could only come from the check inside
        // the moves.
        bvPolygonObject moved(0, {f});
        moved.Translate(5, 0, 0);
        moved.RotateX(0);
        EXPECT_GT(moved.GetTriangle(0).normal.z, 0.99f) << "turned inside out by a move";
    }
}

TEST(PolygonObject, EditsRaiseTheRevisionByTheirSteps)
{
    auto object = Box();
    int r = object->GetRevision();
    object->RotateZ(90);
    // Rotating and translating raise the revision by 2 each, scaling by 1, so a difference in
    // revision shows a change but not the number of edits.
    EXPECT_EQ(object->GetRevision(), r + 2);
    r = object->GetRevision();
    object->Translate(1, 2, 3);
    EXPECT_EQ(object->GetRevision(), r + 2);
    EXPECT_NEAR(object->GetBounds().min.z, 3.0, 1e-6);
    r = object->GetRevision();
    object->Scale(2, 2, 2);
    EXPECT_EQ(object->GetRevision(), r + 1);
    // The top stood at 1 + 3 = 4 and ends at 8, so the scaling works from the origin and not from
    // the part's own bottom at 3, which would give 5.
    EXPECT_NEAR(object->GetBounds().max.z, 8.0, 1e-5);
}

// The box in a frame is the box of every corner taken into the frame, for
// frames moved, turned about a tilted axis, and both.
TEST(PolygonObject, BoundsInAFrameAreThoseOfEveryCornerInIt)
{
    const auto object = WeldTriangles(0, fixtures::Faces(fixtures::Terrain(6, 2.0)));
    CoordFrame moved, turned, both;
    moved.SetOrigin(Point(3, -2, 5));
    turned.SetRotation(Point(1, 2, 3), 0.7);
    both.SetRotation(Point(0, 1, 1), -1.1);
    both.SetOrigin(Point(-4, 1, 2));
    for (const CoordFrame& frame : {CoordFrame(), moved, turned, both}) {
        BoundingBox expected;
        for (const CFace2& f : object->Triangles())
            for (const Pointf& p : f.v)
                expected.Extend(frame.InverseTransform(Point(p)));
        const BoundingBox box = object->GetBoundsInFrame(frame);
        // The equality is exact. Taking just the eight corners of the part's own box into a turned
        // frame would in general give a larger box, so the vertices themselves have to go through
        // the frame.
        EXPECT_EQ(box.GetMin(), expected.GetMin());
        EXPECT_EQ(box.GetMax(), expected.GetMax());
    }
}

TEST(PolygonObject, NegativeScaleLeavesNormalsAsStored)
{
    auto object = Box();
    std::vector<Pointf> before;
    for (const CFace2& f : object->Triangles())
        before.push_back(f.normal);
    object->Scale(-1, 1, 1);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(object->Triangles()[i].normal, before[i]);
}

TEST(PolygonObject, KindFlagsChangeOnlyPlainParts)
{
    // For kinds 0 to 3, highlighting sets or clears 1 and selecting sets or clears 2: kind 2
    // highlighted is 3, then deselected 1. Kinds 4 and 5 ignore both calls.
    const struct {
        int kind;
        bool highlight, select;
        int afterHighlight, afterSelect;
    } cases[] = {
        {0, true, true, 1, 3}, {2, true, false, 3, 1}, {3, false, false, 2, 0},
        {4, true, true, 4, 4}, {5, true, true, 5, 5},
    };
    for (const auto& c : cases) {
        bvPolygonObject object(c.kind);
        object.SetHighlighted(c.highlight);
        EXPECT_EQ(object.GetKind(), c.afterHighlight) << c.kind;
        object.SetSelected(c.select);
        EXPECT_EQ(object.GetKind(), c.afterSelect) << c.kind;
    }
    bvPolygonObject cap(5);
    cap.SetSupport(false);
    EXPECT_EQ(cap.GetKind(), 0);
}

TEST(PolygonObject, BuildEdgesWithoutForceKeepsTheList)
{
    auto object = Box();
    const auto edges = object->GetEdges();
    object->BuildEdges(false);
    EXPECT_EQ(object->GetEdges(), edges);
}

TEST(PolygonObject, CopiesShareUuidsButNotLists)
{
    // The open chain is passed first and the closed one second, yet the edge list starts with the
    // closed one, which has 4 points with its first repeated.
    auto object = MakePolygonObject(0, fixtures::FlatSquare(), {CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0))},
                                    {CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0), Pointf(0, 1, 0), Pointf(0, 0, 0))});
    ASSERT_EQ(object->GetEdges()->size(), 2u);
    EXPECT_EQ(object->GetEdges()->at(0).polyline.Size(), 4);  // closed first
    auto copy = MakePolygonObject(*object);
    EXPECT_EQ(Uuids(*copy), Uuids(*object));
    EXPECT_NE(copy->GetEdges(), object->GetEdges());
    EXPECT_NE(object->GetEdges()->at(0).uuid, object->GetEdges()->at(1).uuid);
    EXPECT_EQ(object->GetEdges()->at(0).uuid.size(), 64u);
}

TEST(JoinEdgeChains, JoinsSharedEndsClosesLoopsAndSimplifiesLoneChains)
{
    // Both segments end at (1, 0, 0), so one has to be turned before they can join. The path bends
    // there, so simplification keeps the corner and 3 points remain.
    std::vector<CPolylinef> chains{CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0)),
                                   CPolylinef(Pointf(2, 1, 0), Pointf(1, 0, 0))};
    std::vector<CPolylinef> loops;
    JoinEdgeChains(chains, loops);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(loops.empty());
    EXPECT_EQ(chains[0].Size(), 3);  // the shared point once, after simplification

    // The four sides come out of order and in mixed directions. Once they close, the result moves
    // to the loops and leaves nothing in the chains.
    std::vector<CPolylinef> square{CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0)),
                                   CPolylinef(Pointf(1, 1, 0), Pointf(0, 1, 0)),
                                   CPolylinef(Pointf(1, 0, 0), Pointf(1, 1, 0)),
                                   CPolylinef(Pointf(0, 0, 0), Pointf(0, 1, 0))};
    JoinEdgeChains(square, loops);
    EXPECT_TRUE(square.empty());
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].First(), loops[0].Last());

    // The middle point lies on the straight line between the others, so it is dropped even though
    // nothing was joined.
    std::vector<CPolylinef> lone{CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0), Pointf(2, 0, 0))};
    loops.clear();
    JoinEdgeChains(lone, loops);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].Size(), 2);
    EXPECT_TRUE(loops.empty());
}

// Picked paths refer to edges by uuid: a move must not lose them.
TEST(PolygonObject, EdgeUuidsSurviveMovesAndPlacement)
{
    auto object = Box();
    const auto ids = UuidSet(*object);
    ASSERT_EQ(ids.size(), 6u);  // top and bottom loops and four vertical edges
    object->Translate(5, 0, 0);
    EXPECT_EQ(UuidSet(*object), ids);
    object->RotateZ(30);
    EXPECT_EQ(UuidSet(*object), ids);
    object->Scale(2, 2, 2);
    EXPECT_EQ(UuidSet(*object), ids);
    ObjectTransform placement;
    placement.SetOffset(Point(1, 1, 1));
    object->SetObjectTransform(placement);
    // Read after the placement is set: the bounds leave the placement out until ApplyPlacement
    // moves the triangles by it and resets it, so z rises by the offset's 1.
    const double zBefore = object->GetBounds().min.z;
    object->ApplyPlacement();
    EXPECT_EQ(UuidSet(*object), ids);
    EXPECT_NEAR(object->GetBounds().min.z, zBefore + 1, 1e-5);
    EXPECT_EQ(object->GetObjectTransform().offset, Point());
}

TEST(CarryEdgeUUIDs, MatchesByShapeWhenTheOrderChanges)
{
    std::vector<PolygonEdge> old{PolygonEdge(CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0))),
                                 PolygonEdge(CPolylinef(Pointf(0, 5, 0), Pointf(1, 5, 0)))};
    // The first is old[1] running the other way, so a match ignores direction; the second equals
    // old[0]; the third lies at y = 9, near neither, and keeps the uuid it was made with.
    std::vector<PolygonEdge> fresh{PolygonEdge(CPolylinef(Pointf(1, 5, 0), Pointf(0, 5, 0))),
                                   PolygonEdge(CPolylinef(Pointf(0, 0, 0), Pointf(1, 0, 0))),
                                   PolygonEdge(CPolylinef(Pointf(0, 9, 0), Pointf(1, 9, 0)))};
    const std::string unmatched = fresh[2].uuid;
    CarryEdgeUUIDs(old, fresh, 0.0025);
    EXPECT_EQ(fresh[0].uuid, old[1].uuid);
    EXPECT_EQ(fresh[1].uuid, old[0].uuid);
    EXPECT_EQ(fresh[2].uuid, unmatched);
}

json_value Written(bvPolygonObject& object)
{
    json_value value;
    // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function that
    // returns void.
    EXPECT_TRUE(JsonArchive(value, 0, object));
    return value;
}

// Cancel reaches the edges of a large part while they are built, from the
// part itself and from its reading: the work stops at its next look, throwing,
// and the part keeps the edges it had.
TEST(PolygonObject, CancelStopsBuildingTheEdgesOfAGrille)
{
    EdgeSettingsGuard guard;
    SetShowEdges(true);
    const auto object = ExtrudePolygons(fixtures::SlotGrille(2000), 3.0f, 0.0f);
    const auto before = object->GetEdges();
    const auto progress = bv::progress::Create();
    EXPECT_THROW(RunCancelledOncePolled(progress, [&] { object->BuildEdges(true, progress.get()); }),
                 bv::progress_exception);
    // A rebuild that is cut short must not put a half-built list in place of the old one, so the
    // pointer has to be unchanged.
    EXPECT_EQ(object->GetEdges(), before);

    json_value value = Written(*object);
    const auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    bvPolygonObject read;
    EXPECT_THROW(JsonArchive(value, 1, read, nullptr, nullptr, cancelled.get()), bv::progress_exception);
}

// The edges of a few long outlines (four rings of 100,000 points, given as
// open chains to be joined) are built with a look at the cancel every so
// many points, not only every so many chains: a cancel at the building's
// twelfth look still stops it.
TEST(PolygonObject, CancelReachesTheEdgesOfAFewLongOutlines)
{
    EdgeSettingsGuard guard;
    SetShowEdges(true);
    constexpr int kPoints = 100000;
    std::vector<CPolylinef> rings;
    for (const float radius : {1000.0f, 2000.0f, 3000.0f, 4000.0f}) {
        CPolylinef ring;
        for (int i = 0; i < kPoints; ++i) {
            const double a = 2 * M_PI * i / kPoints;
            ring.Add(Pointf(radius * static_cast<float>(std::cos(a)), radius * static_cast<float>(std::sin(a)), 0.0f));
        }
        // Repeats the stored first point instead of computing it at the full angle, where rounding
        // could leave a small gap between the ring's ends.
        ring.Add(ring.First());
        rings.push_back(ring);
    }
    const auto object = MakePolygonObject(0, {}, rings, {});
    const auto before = object->GetEdges();
    const auto progress = bv::progress::Create();
    int looks = 0;
    {
        CancelWhen cancel(progress, [&looks](bv::progress_event event, bv::progress*) {
            // The && counts poll events alone, and == 12 makes the cancel fire at that one look
            // rather than at each one after it.
            return event == bv::progress_event::poll && ++looks == 12;
        });
        EXPECT_THROW(object->BuildEdges(true, progress.get()), bv::progress_exception);
        EXPECT_TRUE(cancel.Fired()) << "the building looked at the cancel " << looks << " times";
    }
    EXPECT_EQ(object->GetEdges(), before);
    // No progress is passed here, so the building runs to its end and shows that the cancelled one
    // left the object usable: one edge per ring, 4 in all.
    object->BuildEdges(true);
    EXPECT_EQ(object->GetEdges()->size(), rings.size());
}

TEST(PolygonObjectJson, RoundTripKeepsTrianglesKindNameAndEdgeUuids)
{
    auto object = Box();
    object->SetName(L"Bracket \u00e9");
    object->SetKind(5);
    json_value value = Written(*object);
    EXPECT_TRUE(value.HasMember("edges"));
    // Going through text rather than reading value directly also tries the writing and parsing of
    // the non-ASCII name.
    std::string text;
    value.Write(text);

    json_value parsed;
    ASSERT_TRUE(parsed.Parse(text));
    std::shared_ptr<bvPolygonObject> read;
    ASSERT_TRUE(JsonArchive(parsed, 1, read));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetKind(), 5);
    EXPECT_EQ(read->GetName(), L"Bracket \u00e9");
    EXPECT_EQ(read->GetTriangleCount(), 12u);
    // Rebuilt below the limit, yet the saved identifiers are kept.
    EXPECT_EQ(read->GetOpenPolylines().size(), object->GetOpenPolylines().size());
    EXPECT_EQ(Uuids(*read), Uuids(*object));

    std::shared_ptr<bvPolygonObject> none;
    json_value out;
    EXPECT_FALSE(JsonArchive(out, 0, none));

    // A cleared object has no edge list and still writes.
    object->Clear();
    json_value cleared;
    EXPECT_TRUE(JsonArchive(cleared, 0, *object));
    EXPECT_EQ(cleared.Get("edges").Size(), 0);
}

TEST(PolygonObjectJson, EdgesAreKeptAtTheTriangleLimitAndRebuiltBelowIt)
{
    EdgeSettingsGuard guard;
    auto square = WeldTriangles(0, fixtures::FlatSquare());
    json_value value = Written(*square);
    // Stored edges that no longer match the mesh.
    value["edges"][0]["polyline"][0]["x"] = json_value::Double(-3.0);

    SetEdgeTriangleLimit(2);  // at the limit: stored edges stay, no polylines
    bvPolygonObject atLimit;
    EXPECT_TRUE(JsonArchive(value, 1, atLimit));
    EXPECT_TRUE(atLimit.GetClosedPolylines().empty());
    EXPECT_EQ(Uuids(atLimit), Uuids(*square));
    // The altered corner comes back as stored, which shows that this list was read and not derived
    // from the mesh.
    EXPECT_FLOAT_EQ(atLimit.GetEdges()->at(0).polyline.At(0).x, -3.0f);

    SetEdgeTriangleLimit(3);  // below it: rebuilt; the changed edge gets a new uuid
    bvPolygonObject below;
    EXPECT_TRUE(JsonArchive(value, 1, below));
    EXPECT_EQ(below.GetClosedPolylines().size(), 1u);
    ASSERT_EQ(below.GetEdges()->size(), 1u);
    // The rebuilt outline no longer matches the stored one with its corner at -3, so no uuid is
    // carried over.
    EXPECT_NE(below.GetEdges()->at(0).uuid, square->GetEdges()->at(0).uuid);

    SetShowEdges(false);
    bvPolygonObject hidden;
    EXPECT_TRUE(JsonArchive(value, 1, hidden));
    EXPECT_TRUE(hidden.GetClosedPolylines().empty());
    EXPECT_TRUE(hidden.GetOpenPolylines().empty());
    EXPECT_TRUE(hidden.GetEdges()->empty());
}

TEST(PolygonObjectJson, BadTriangleStopsTheListAndFails)
{
    auto object = Box();
    json_value value = Written(*object);
    // Triangles 0 to 2 are already in when the fourth entry fails, so a failed read leaves a
    // partly filled object behind. Its kind is no longer the 4 it started with.
    value["triangles"][3] = json_value::String("no");
    bvPolygonObject read(4);
    EXPECT_FALSE(JsonArchive(value, 1, read));
    EXPECT_EQ(read.GetTriangleCount(), 3u);
    EXPECT_EQ(read.GetKind(), 0);
}

TEST(WeldTriangles, DropsCollapsedTrianglesKeepingTheOrder)
{
    std::vector<CFace2> faces = fixtures::FlatSquare();
    // Goes between the two good faces, so faces[2] is the square's second triangle and has to end
    // up at index 1.
    faces.insert(faces.begin() + 1, CFace2(Point(3, 3, 0), Point(3, 3, 0), Point(4, 3, 0), Point(0, 0, 1)));
    auto object = WeldTriangles(0, faces);
    ASSERT_EQ(object->GetTriangleCount(), 2u);
    EXPECT_EQ(object->GetTriangle(0).v[2], faces[0].v[2]);
    EXPECT_EQ(object->GetTriangle(1).v[2], faces[2].v[2]);
    ASSERT_EQ(object->GetClosedPolylines().size(), 1u);
    EXPECT_EQ(object->GetClosedPolylines()[0].Size(), 5);
}

TEST(WeldTriangles, EdgeSwitchAndTriangleLimit)
{
    EdgeSettingsGuard guard;
    SetShowEdges(false);
    auto hidden = WeldTriangles(0, fixtures::FlatSquare());
    EXPECT_EQ(hidden->GetTriangleCount(), 2u);
    EXPECT_TRUE(hidden->GetClosedPolylines().empty());
    EXPECT_TRUE(hidden->GetEdges()->empty());

    SetShowEdges(true);
    // Two triangles at a limit of 2 still get polylines when welded, and a third ends that.
    // Reading from JSON is stricter: it rebuilds only below the limit.
    SetEdgeTriangleLimit(2);
    EXPECT_EQ(WeldTriangles(0, fixtures::FlatSquare())->GetClosedPolylines().size(), 1u);
    std::vector<CFace2> three = fixtures::FlatSquare();
    three.push_back(Face({5, 5, 0}, {6, 5, 0}, {5, 6, 0}));
    EXPECT_TRUE(WeldTriangles(0, three)->GetClosedPolylines().empty());
}

TEST(WeldTriangles, RebuildPolylinesDerivesTheSamePolylines)
{
    auto object = Box();
    std::vector<CPolylinef> open, closed;
    // Starts from the triangles as welded, so the open polylines must come out in the same order
    // and with the very same coordinates.
    RebuildPolylines(object->GetTriangles(), open, closed);
    ASSERT_EQ(open.size(), object->GetOpenPolylines().size());
    for (std::size_t i = 0; i < open.size(); ++i)
        EXPECT_EQ(open[i].points, object->GetOpenPolylines()[i].points);

    auto given = WeldTrianglesWithPolylines(2, fixtures::FlatSquare(), open, {}, 0.0025);
    EXPECT_EQ(given->GetKind(), 2);
    EXPECT_FALSE(given->GetEdges()->empty());
}

TEST(ComputeModelOutlines, TracesTheBoxSeenFromAboveAndLeavesSupportsOut)
{
    std::vector<std::shared_ptr<bvPolygonObject>> objects{Box()};
    objects[0]->Scale(10, 5, 2);
    auto support = WeldTriangles(0, fixtures::Faces(fixtures::BoxIndexed(1)));
    // Moved clear of the box, so a support that was drawn would show up as a second outline.
    support->Translate(30, 30, 0);
    support->SetSupport(true);
    objects.push_back(support);

    const std::vector<CPolyline2d> outlines = ComputeModelOutlines(objects, 520);
    ASSERT_EQ(outlines.size(), 1u);
    const BoundingBox box = outlines[0].GetBoundingBox();
    // 10.4 / 520 is 0.02, so each side may be off by 0.04, two cells of the drawing.
    const double cell = 10.4 / 520;
    EXPECT_NEAR(box.min.x, 0, 2 * cell);
    EXPECT_NEAR(box.max.x, 10, 2 * cell);
    EXPECT_NEAR(box.min.y, 0, 2 * cell);
    EXPECT_NEAR(box.max.y, 5, 2 * cell);

    EXPECT_TRUE(ComputeModelOutlines({support}, 8000).empty());
    EXPECT_TRUE(ComputeModelOutlines({}, 8000).empty());
}

// A part of many triangles takes seconds to draw: the drawing reports how far
// it got and stops at a Cancel part-way, with no outlines; left alone, it
// traces what it traces without a progress.
TEST(ComputeModelOutlines, ReportsItsProgressAndStopsPartWayAtACancel)
{
    const std::vector<std::shared_ptr<bvPolygonObject>> objects{
        WeldTriangles(0, fixtures::Faces(fixtures::Terrain(400, 1.0)))};
    const std::vector<CPolyline2d> plain = ComputeModelOutlines(objects, 4000);
    ASSERT_EQ(plain.size(), 1u);

    const auto watched = bv::progress::Create();
    const std::vector<CPolyline2d> reported = ComputeModelOutlines(objects, 4000, watched.get());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].GetBoundingBox(), plain[0].GetBoundingBox());
    // The fraction must get near 1 in a full run, which is what gives the bound of 0.9 its meaning
    // for the stopped run below.
    EXPECT_GT(watched->GetFraction(), 0.9);

    const auto cancelled = bv::progress::Create();
    // A cancel here ends in an empty result; BuildEdges and JsonArchive throw progress_exception
    // instead.
    const std::vector<CPolyline2d> stopped =
        RunCancelledOnceStarted(cancelled, [&] { return ComputeModelOutlines(objects, 4000, cancelled.get()); });
    EXPECT_TRUE(stopped.empty());
    EXPECT_LT(cancelled->GetFraction(), 0.9) << "the drawing went on after the Cancel";
}

} // namespace
