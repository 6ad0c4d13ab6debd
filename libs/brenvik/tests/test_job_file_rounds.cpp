// What the program writes it opens again, round after round, at the largest
// jobs it can make.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/ExtrudePolygons.h"
#include "bv/StlReader.h"
#include "bv/compress.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/DXFReader.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OpContour.h"
#include "camlib/bvOpContour.h"

#include "../../bv/tests/edge_settings_guard.h"
#include "../../bv/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Lettering: per glyph a star of sharp corners with a round hole, and a ring
// of arcs, the two kinds of outline a drawing is made of.
std::vector<CPolyline> LetteringOf(std::size_t points)
{
    constexpr int kStar = 24, kCircle = 96;
    std::vector<CPolyline> outlines;
    std::size_t used = 0;
    for (int glyph = 0; used + 2 * kStar + kCircle <= points; ++glyph) {
        const double cx = 30.0 * (glyph % 300), cy = 30.0 * (glyph / 300);
        CPolyline star, hole, ring;
        for (int i = 0; i < 2 * kStar; ++i) {
            const double a = 2 * M_PI * i / (2 * kStar);
            const double r = i % 2 ? 6.0 : 12.0;
            star << Point(cx + r * std::cos(a), cy + r * std::sin(a), 0);
        }
        for (int i = 0; i < kCircle; ++i) {
            const double a = -2 * M_PI * i / kCircle;
            hole << Point(cx + 3 * std::cos(a), cy + 3 * std::sin(a), 0);
        }
        outlines.push_back(star);
        outlines.push_back(hole);
        used += 2 * kStar + kCircle;
    }
    return outlines;
}

// The part the extrude command makes of a drawing: its outlines at the bottom
// and the top as edges, or the edges a reopening finds on the mesh of `meshed`
// (the outlines whose extrusion stands for the whole).
std::shared_ptr<CPolygonModel2> ExtrudedDrawing(const std::vector<CPolyline>& outlines,
                                                const std::vector<CPolyline>& meshed, float thickness)
{
    std::vector<CPolylinef> edges;
    for (const CPolyline& outline : outlines) {
        CPolylinef closed(outline);
        closed.Add(closed.First());
        CPolylinef top = closed;
        closed.SetZ(0.0f);
        top.SetZ(thickness);
        edges.push_back(closed);
        edges.push_back(top);
    }
    std::vector<CFace2> faces = BuildExtrusionFaces(meshed, thickness, 0.0f);
    std::vector<CPolylinef> open;
    PolylinesAsReopened(faces, open, edges);
    auto object = MakePolygonObject(0, std::move(faces), std::move(open), std::move(edges));
    object->RecomputeBounds();
    object->BuildEdges(true);
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(object);
    model->SetIs2D(true);
    return model;
}

// A Contour picking every closed edge of the model, as the user picks them.
std::shared_ptr<bvOpContour> ContourOfEveryOutline(CPolygonModel2& model)
{
    auto op = std::make_shared<bvOpContour>();
    for (const auto& object : model.GetObjects())
        for (const PolygonEdge& edge : *object->GetEdges())
            if (edge.polyline.Size() > 2 && edge.polyline.First() == edge.polyline.Last()) {
                OpContour picked(edge.polyline);
                picked.uuid = edge.uuid;
                op->AddContour(picked);
            }
    return op;
}

struct EdgeTally {
    std::size_t edges = 0, edgePoints = 0, contours = 0, contourPoints = 0, faces = 0;
    bool operator==(const EdgeTally& o) const
    {
        return edges == o.edges && edgePoints == o.edgePoints && contours == o.contours &&
               contourPoints == o.contourPoints && faces == o.faces;
    }
};

EdgeTally TallyOf(CBrenvikDoc& doc)
{
    EdgeTally t;
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
    if (model)
        for (const auto& object : model->GetObjects()) {
            t.faces += object->GetTriangleCount();
            for (const PolygonEdge& edge : *object->GetEdges()) {
                ++t.edges;
                t.edgePoints += static_cast<std::size_t>(edge.polyline.Size());
            }
        }
    for (const auto& op : doc.GetJob()->GetSetup(0)->GetOps())
        if (auto twoD = std::dynamic_pointer_cast<CMachineOp2D>(op))
            for (const OpContour& c : twoD->GetContours()) {
            ++t.contours;
            t.contourPoints += static_cast<std::size_t>(c.path.Size());
        }
    return t;
}

// Saves the document and opens the file into a new one, `rounds` times; each
// round's job is the one the last opened.
void ExpectSameAfterRounds(std::shared_ptr<CBrenvikDoc> doc, int rounds)
{
    const EdgeTally made = TallyOf(*doc);
    TempDir dir;
    const std::wstring path = ToWide(dir / "rounds.bvf");
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(SaveJobFile(*doc, path));
        auto opened = std::make_shared<CBrenvikDoc>();
        JobFileReport report;
        ASSERT_TRUE(LoadJobFile(*opened, path, report)) << ToUtf8(report.error);
        EXPECT_TRUE(TallyOf(*opened) == made);
        doc = opened;
    }
}

}  // namespace

// A large drawing extruded (900,000 points of lettering), with a Contour
// picking every outline: its edges and the picked paths run to millions of
// points, each seven values in a tree. The largest real drawing's job, five
// times as many, is saved and opened by bench_drawing_part blobs50k job.
TEST(JobFileRounds, ALargeDrawingWithEveryOutlinePickedOpensRoundAfterRound)
{
    RegisterMachineOps();
    // Its mesh has more faces than the edge finder takes, so its edges stay the
    // outlines as drawn, in every round. A glyph's mesh stands for the whole,
    // the finder's limit lowered to it, which spares the test a gigabyte of
    // faces' text a round.
    EdgeSettingsGuard guard;
    constexpr std::size_t kLetteringPoints = 899'200;
    const auto outlines = LetteringOf(kLetteringPoints);
    const std::vector<CPolyline> glyph(outlines.begin(), outlines.begin() + 2);
    SetEdgeTriangleLimit(static_cast<int>(BuildExtrusionFaces(glyph, 3.0f, 0.0f).size()));
    auto model = ExtrudedDrawing(outlines, glyph, 3.0f);
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    doc->GetJob()->AddMachineOp(ContourOfEveryOutline(*model));
    ASSERT_GT(TallyOf(*doc).contourPoints, kLetteringPoints);
    ExpectSameAfterRounds(doc, 2);
}


