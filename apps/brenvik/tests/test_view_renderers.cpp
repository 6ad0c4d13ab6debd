// The model and job renderers keep display objects in the id-named table;
// these checks read back what they built, headless, with buffer objects
// reported available.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "Brenvik.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/ReliefModel.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Stock.h"
#include "view/GLColor.h"
#include "view/Renderers.h"
#include "view/Scene2.h"
#include "view/SceneDrawing.h"
#include "view_model_fixtures.h"

namespace {

scene2::object_info Info(std::uint32_t id)
{
    scene2::object_info info;
    EXPECT_TRUE(scene2::object_table::Get().GetInfo(id, info)) << id;
    return info;
}

bool SameColour(const GLColor& a, const GLColor& b)
{
    return std::abs(a.r - b.r) < 1e-6 && std::abs(a.g - b.g) < 1e-6 && std::abs(a.b - b.b) < 1e-6 &&
           std::abs(a.a - b.a) < 1e-6;
}

bool AllGone(const std::vector<std::uint32_t>& ids)
{
    scene2::object_info info;
    return std::none_of(ids.begin(), ids.end(),
                        [&](std::uint32_t id) { return scene2::object_table::Get().GetInfo(id, info); });
}

class ViewRenderers : public ::testing::Test {
protected:
    void SetUp() override
    {
        bvView::SetBufferObjectsProbe([] { return true; });
        bvView::DrawModel(nullptr);
    }
    void TearDown() override
    {
        bvView::DrawModel(nullptr);
        bvView::SetBufferObjectsProbe({});
    }

    // Two objects, the first with an edge, and no supports.
    std::shared_ptr<CPolygonModel2> TwoSquares()
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(SquareObject(0, 0, 10, 10, 2, true));
        model->AddObject(SquareObject(20, 0, 30, 10, 1, false));
        return model;
    }
};

TEST_F(ViewRenderers, AnUnchangedModelIsKeptAndAChangeReplacesEverything)
{
    const std::shared_ptr<CPolygonModel2> model = TwoSquares();
    bvView::DrawModel(model);
    const std::vector<std::uint32_t> first = bvView::GetModelIds();
    const std::vector<std::uint32_t> plate = bvView::GetPlateIds();
    // Object 0: mesh then edges; object 1: mesh only.
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(plate.size(), 2u);
    const std::uint32_t count = scene2::object_table::Get().Count();

    bvView::DrawModel(model);
    EXPECT_EQ(bvView::GetModelIds(), first);
    EXPECT_EQ(bvView::GetPlateIds(), plate);
    EXPECT_EQ(scene2::object_table::Get().Count(), count);

    model->Changed();
    bvView::DrawModel(model);
    EXPECT_TRUE(AllGone(first));
    EXPECT_TRUE(AllGone(plate));
    EXPECT_EQ(bvView::GetModelIds().size(), 3u);
    EXPECT_EQ(scene2::object_table::Get().Count(), count);

    // A copy starts at the same count, but is another model.
    const std::vector<std::uint32_t> before = bvView::GetModelIds();
    bvView::DrawModel(model->Clone());
    EXPECT_TRUE(AllGone(before));
}

TEST_F(ViewRenderers, MeshesAreGoldAndOnlyEdgeLinesCarryThePlacement)
{
    bvView::DrawModel(TwoSquares());
    const std::vector<std::uint32_t> ids = bvView::GetModelIds();
    ASSERT_EQ(ids.size(), 3u);
    const scene2::object_info mesh0 = Info(ids[0]), edges0 = Info(ids[1]), mesh1 = Info(ids[2]);
    EXPECT_TRUE(mesh0.mesh);
    EXPECT_EQ(mesh0.triangles, 2u);
    EXPECT_TRUE(SameColour(mesh0.color, GLColor::Gold));
    EXPECT_FALSE(mesh0.transformed);
    EXPECT_FALSE(edges0.mesh);
    EXPECT_EQ(edges0.polylines, 1u);
    EXPECT_TRUE(SameColour(edges0.color, GLColor::DarkGrey));
    EXPECT_TRUE(edges0.transformed);
    EXPECT_TRUE(mesh1.mesh);
    EXPECT_FALSE(mesh1.transformed);
}

TEST_F(ViewRenderers, ThePlateIsTheMachineTravelUnderTheModelWhateverTheStock)
{
    const MachineDefinition machine = GetController().GetCurrentMachine();
    struct Case {
        std::shared_ptr<CPolygonModel2> model;
        Point centre;
    };
    // The two squares span x 0..30, y 0..10 with the lowest face at z 1; an
    // empty model has no box and gets its plate at the origin.
    for (const Case& c : {Case{TwoSquares(), Point(15, 5, 1)}, Case{std::make_shared<CPolygonModel2>(), Point()}}) {
        bvView::DrawModel(c.model);
        const std::vector<std::uint32_t> plate = bvView::GetPlateIds();
        ASSERT_EQ(plate.size(), 2u);
        const scene2::object_info quad = Info(plate[0]), outline = Info(plate[1]);
        EXPECT_TRUE(quad.mesh);
        EXPECT_TRUE(SameColour(quad.color, GLColor(0.29f, 0.29f, 0.29f, 0.35f)));
        EXPECT_TRUE(SameColour(outline.color, GLColor::DarkGray));
        for (const BoundingBox& box : {quad.bounds, outline.bounds}) {
            EXPECT_NEAR(box.min.x, c.centre.x - machine.x / 2, 1e-3);
            EXPECT_NEAR(box.max.x, c.centre.x + machine.x / 2, 1e-3);
            EXPECT_NEAR(box.min.y, c.centre.y - machine.y / 2, 1e-3);
            EXPECT_NEAR(box.max.y, c.centre.y + machine.y / 2, 1e-3);
            EXPECT_NEAR(box.min.z, c.centre.z, 1e-6);
            EXPECT_NEAR(box.max.z, c.centre.z, 1e-6);
        }
    }
}

TEST_F(ViewRenderers, AReliefIsOneGoldMeshOfTwoTrianglesPerCell)
{
    bvReliefModel relief;  // 100 x 100 points
    std::vector<CFace2> faces;
    bvView::TriangulateRelief(relief, faces);
    ASSERT_EQ(faces.size(), 19602u);
    EXPECT_GT(faces.front().normal.z, 0.0f);
    EXPECT_GT(faces.back().normal.z, 0.0f);

    bvView::DrawModel(std::make_shared<bvReliefModel>());
    const std::vector<std::uint32_t> ids = bvView::GetModelIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(Info(ids[0]).triangles, 19602u);
    EXPECT_TRUE(SameColour(Info(ids[0]).color, GLColor::Gold));
}

// A relief of w x h points whose heights are drawn from `random`.
std::shared_ptr<bvReliefModel> RandomRelief(int w, int h, std::mt19937& random)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t k = 0; k < rgb.size(); k += 3)
        rgb[k] = rgb[k + 1] = rgb[k + 2] = static_cast<unsigned char>(random() % 256);
    auto relief = std::make_shared<bvReliefModel>();
    relief->SetImage(ReliefImage(w, h, std::move(rgb)), 0.5, 4.0, false, nullptr);
    return relief;
}

// The frame makes a relief's faces a part at a time, each part beginning
// and ending anywhere, even between a cell's two faces; the parts make the
// surface whole, cell by cell, row by row. The mesh the view keeps holds
// their count and box before any is made.
TEST_F(ViewRenderers, AReliefsPartsMakeItsSurfaceWhole)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 12);
        SCOPED_TRACE(testing::Message() << "relief " << w << " x " << h << ", round " << round);
        const std::shared_ptr<bvReliefModel> relief = RandomRelief(w, h, random);
        ASSERT_EQ(relief->GetWidth(), w);
        ASSERT_EQ(relief->GetHeight(), h);
        // Every cell, corners a b d e counter-clockwise from its lowest: a b e, then d e b.
        std::vector<std::array<Pointf, 3>> expected;
        for (int i = 0; i + 1 < h; ++i)
            for (int j = 0; j + 1 < w; ++j) {
                const Pointf a(relief->GetPoint(j, i)), b(relief->GetPoint(j + 1, i)),
                    d(relief->GetPoint(j + 1, i + 1)), e(relief->GetPoint(j, i + 1));
                expected.push_back({a, b, e});
                expected.push_back({d, e, b});
            }
        std::vector<CFace2> faces;
        for (std::size_t first = 0; first <= expected.size() + 2;) {
            const std::size_t count = random() % 7 == 0 ? 0 : 1 + random() % (2 * static_cast<std::size_t>(w) + 3);
            bvView::TriangulateReliefPart(*relief, first, count, faces);
            first += count;
        }
        ASSERT_EQ(faces.size(), expected.size());
        for (std::size_t k = 0; k < faces.size(); ++k)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(faces[k].v[c], expected[k][c]) << "face " << k << " corner " << c;

        bvView::DrawModel(relief);
        const std::vector<std::uint32_t> ids = bvView::GetModelIds();
        ASSERT_EQ(ids.size(), 1u);
        const scene2::object_info mesh = Info(ids[0]);
        EXPECT_EQ(mesh.triangles, expected.size());
        EXPECT_EQ(mesh.facesMade, 0u) << "made before a frame drew it";
        BoundingBox box;
        for (const auto& face : expected)
            for (const Pointf& p : face)
                box.Extend(Point(p));
        EXPECT_EQ(mesh.bounds.IsValid(), box.IsValid());
        if (box.IsValid()) {
            EXPECT_EQ(mesh.bounds.min, box.min);
            EXPECT_EQ(mesh.bounds.max, box.max);
        }
    }
}

// What the view cuts of a large relief on a worker stops between rows when
// the row's call throws, as a Cancel does, with only the rows before it made.
TEST_F(ViewRenderers, AReliefsCutStopsBetweenRowsWhenAskedTo)
{
    bvReliefModel relief;  // 100 x 100 points
    int rows = 0;
    std::vector<CFace2> faces;
    bvView::TriangulateRelief(relief, faces, [&] { ++rows; });
    EXPECT_EQ(rows, 99);
    faces.clear();
    rows = 0;
    struct Stop {};
    EXPECT_THROW(bvView::TriangulateRelief(relief, faces,
                                           [&] {
                                               if (++rows == 4)
                                                   throw Stop();
                                           }),
                 Stop);
    EXPECT_EQ(faces.size(), 3u * 2 * 99);
}

TEST_F(ViewRenderers, WithoutBufferObjectsNothingIsMade)
{
    bvView::SetBufferObjectsProbe([] { return false; });
    const std::uint32_t count = scene2::object_table::Get().Count();
    bvView::DrawModel(TwoSquares());
    bvView::DrawJob(std::make_shared<CBrenvikDoc>()->GetJob(), false);
    EXPECT_EQ(scene2::object_table::Get().Count(), count);
}

class ViewJobRenderer : public ViewRenderers {
protected:
    void SetUp() override
    {
        ViewRenderers::SetUp();
        job = doc.GetJob();
        ASSERT_TRUE(job->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(0, 0, -10), Point(40, 30, 5)))));
        CPolyline boundary;
        for (const Point& p : {Point(1, 1, 0), Point(39, 1, 0), Point(39, 29, 0), Point(1, 29, 0)})
            boundary.points.push_back(p);
        job->GetMachineBoundary().push_back(boundary);
        CPolyline region;
        for (const Point& p : {Point(5, 5, 0), Point(15, 5, 0), Point(15, 15, 0), Point(5, 15, 0), Point(5, 5, 0)})
            region.points.push_back(p);
        job->GetMachineExclusion().push_back(region);
    }
    void TearDown() override
    {
        SetShowFullProgramZero(true);
        ViewRenderers::TearDown();
    }

    CBrenvikDoc doc;
    std::shared_ptr<CJob> job;
};

TEST_F(ViewJobRenderer, OutlinesSitAtTheStockTopInTheirColours)
{
    bvView::DrawJob(job, false);
    const std::vector<std::uint32_t> ids = bvView::GetJobIds();
    ASSERT_GE(ids.size(), 3u);
    const std::uint32_t boundary = ids[ids.size() - 3], regions = ids[ids.size() - 2], stock = ids.back();
    EXPECT_TRUE(SameColour(Info(boundary).color, GLColor::Magenta));
    EXPECT_TRUE(SameColour(Info(regions).color, GLColor::Red));
    EXPECT_TRUE(SameColour(Info(stock).color, GLColor::DarkGray));
    EXPECT_EQ(Info(stock).polylines, 6u);  // two rectangles and four uprights
    // The region's outline and hatch lines 2.54 apart across a 10 x 10 square
    // at 45 degrees: the diagonal of 14.1 holds five or six of them.
    const std::size_t hatch = Info(regions).polylines - 1;
    EXPECT_GE(hatch, 5u);
    EXPECT_LE(hatch, 6u);

    EXPECT_NEAR(Info(boundary).bounds.min.z, 5.0, 1e-6);
    EXPECT_NEAR(Info(boundary).bounds.max.z, 5.0, 1e-6);
    EXPECT_NEAR(Info(regions).bounds.max.z, 5.0, 1e-6);
    // The outlines are drawn at the stock top and left unchanged in the job.
    EXPECT_EQ(job->GetMachineBoundary()[0].points.size(), 4u);
    EXPECT_EQ(job->GetMachineBoundary()[0].points[0].z, 0.0);
}

TEST_F(ViewJobRenderer, EachFrameReplacesTheJobAndDraggingShowsSmallMarkers)
{
    SetShowFullProgramZero(true);
    bvView::DrawJob(job, false);
    const std::vector<std::uint32_t> first = bvView::GetJobIds();
    auto meshes = [](const std::vector<std::uint32_t>& ids) {
        return std::count_if(ids.begin(), ids.end(), [](std::uint32_t id) { return Info(id).mesh; });
    };
    EXPECT_EQ(meshes(first), 3);  // the full marker's arrows
    bvView::DrawJob(job, true);
    EXPECT_TRUE(AllGone(first));
    EXPECT_EQ(meshes(bvView::GetJobIds()), 0);
    EXPECT_EQ(bvView::GetJobIds().size(), first.size());
}

} // namespace
