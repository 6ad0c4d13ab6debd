// Line-work that meets at junctions read as the regions it bounds, against
// GEOS's polygonizing of the same pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <array>
#include <random>
#include <string>

#include "bv/progress.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/LineworkRegions.h"
#include "camlib/OutlineCopyDistance.h"
#include "dxf_text.h"
#include "geos_linework.h"

namespace {

constexpr double kLineworkTolerance = 0.0254;

struct LineworkResult {
    std::vector<CPolyline> closed, open;
    DrawingRepeats told;
};

LineworkResult CollectLinework(const std::vector<DxfLayer>& layers)
{
    LineworkResult r;
    r.told = CollectDrawingOutlines(layers, kLineworkTolerance, OutlineCopyDistance(true, 1.0), r.closed, r.open);
    return r;
}

DxfPairs LineRect(double x, double y, double w, double h, const std::string& layer = "0")
{
    return DxfLine(x, y, x + w, y, layer) + DxfLine(x + w, y, x + w, y + h, layer) +
           DxfLine(x + w, y + h, x, y + h, layer) + DxfLine(x, y + h, x, y, layer);
}

DxfPairs DxfArc(double cx, double cy, double r, double from, double to, const std::string& layer)
{
    return {{0, "ARC"},           {8, layer},         {10, DxfNumber(cx)}, {20, DxfNumber(cy)}, {30, "0"},
            {40, DxfNumber(r)},   {50, DxfNumber(from)}, {51, DxfNumber(to)}};
}

std::vector<DxfLayer> ReadLayers(const DxfPairs& entities)
{
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(entities));
    return reader.GetLayers();
}

// The drawings that lost their part or a hole: the region each bounds, and
// what is left out of it, by kind.
TEST(LineworkRegions, JunctionsSpursAndDividersGiveTheRegionTheyBound)
{
    DxfPairs plate = LineRect(0, 0, 120, 100);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            plate = plate + LineRect(10 + c * 22, 10 + r * 22, 8, 8);
    const struct {
        const char* what;
        DxfPairs drawing;
        double area;
        std::size_t rings, dangling, inside;
    } cases[] = {
        {"a rectangle with a spur from a corner", LineRect(0, 0, 40, 20) + DxfLine(0, 0, -7, 0), 800, 1, 1, 0},
        {"a rectangle with a spur inward from a side", LineRect(0, 0, 40, 20) + DxfLine(10, 0, 10, 5), 800, 1, 1, 0},
        {"a rectangle with its diagonal", LineRect(0, 0, 40, 20) + DxfLine(0, 0, 40, 20), 800, 1, 0, 1},
        {"a rectangle with both diagonals", LineRect(0, 0, 40, 20) + DxfLine(0, 0, 40, 20) + DxfLine(40, 0, 0, 20),
         800, 1, 0, 2},
        {"a frame with a divider landing on its sides", LineRect(0, 0, 40, 20) + DxfLine(15, 0, 15, 20), 800, 1, 0, 1},
        {"a frame with a divider, its sides split there",
         DxfLine(0, 0, 15, 0) + DxfLine(15, 0, 40, 0) + DxfLine(40, 0, 40, 20) + DxfLine(40, 20, 15, 20) +
             DxfLine(15, 20, 0, 20) + DxfLine(0, 20, 0, 0) + DxfLine(15, 0, 15, 20),
         800, 1, 0, 1},
        {"two squares of four lines sharing a side", LineRect(0, 0, 20, 20) + LineRect(20, 0, 20, 20), 800, 1, 0, 1},
        {"a plate of 20 holes, one crossed by a diagonal", plate + DxfLine(10, 10, 18, 18), 12000 - 20 * 64, 21, 0, 1},
        {"a frame with mitred corners keeps its opening",
         LineRect(0, 0, 40, 40) + LineRect(10, 10, 20, 20) + DxfLine(0, 0, 10, 10) + DxfLine(40, 0, 30, 10) +
             DxfLine(40, 40, 30, 30) + DxfLine(0, 40, 10, 30),
         1200, 2, 0, 4},
        {"a plate and a hole joined by a line", LineRect(0, 0, 40, 40) + LineRect(10, 10, 10, 10) + DxfLine(0, 0, 10, 10),
         1500, 2, 0, 1},
        // Line-work whose every node joins an even number of pieces reads by
        // the odd rule, as outlines drawn closed do: a hole touching the
        // outline at a point stays a hole, its side split there or not.
        {"a square with a hole touching its side",
         LineRect(0, 0, 40, 40) + DxfLine(20, 0, 25, 5) + DxfLine(25, 5, 20, 10) + DxfLine(20, 10, 15, 5) +
             DxfLine(15, 5, 20, 0),
         1550, 2, 0, 0},
        {"a square with a hole touching its side, split there",
         DxfLine(0, 0, 20, 0) + DxfLine(20, 0, 40, 0) + DxfLine(40, 0, 40, 40) + DxfLine(40, 40, 0, 40) +
             DxfLine(0, 40, 0, 0) + DxfLine(20, 0, 25, 5) + DxfLine(25, 5, 20, 10) + DxfLine(20, 10, 15, 5) +
             DxfLine(15, 5, 20, 0),
         1550, 2, 0, 0},
    };
    GeosLinework geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LineworkResult r = CollectLinework(ReadLayers(c.drawing));
        auto region = geos.OddRule(r.closed);
        EXPECT_NEAR(region.area, c.area, 1e-6 * c.area);
        EXPECT_EQ(static_cast<std::size_t>(region.rings), c.rings);
        EXPECT_EQ(r.told.dangling, c.dangling);
        EXPECT_EQ(r.told.inside, c.inside);
        geos.Free(region);
    }
}

// Each joining once, at the reader's tolerance: a circle of ARCs reads the
// same whichever layers hold them, and an outline of many short pieces stays
// within a fifth of the tolerance of every point drawn.
TEST(LineworkRegions, LayersAndPassesDoNotCoarsenTheOutline)
{
    DxfPairs oneLayer, ownLayers;
    for (int k = 0; k < 36; ++k) {
        oneLayer = oneLayer + DxfArc(5, 5, 1, k * 10, k * 10 + 10, "0");
        ownLayers = ownLayers + DxfArc(5, 5, 1, k * 10, k * 10 + 10, "L" + std::to_string(k));
    }
    GeosLinework geos;
    const LineworkResult a = CollectLinework(ReadLayers(oneLayer)), b = CollectLinework(ReadLayers(ownLayers));
    auto ra = geos.OddRule(a.closed), rb = geos.OddRule(b.closed);
    EXPECT_NEAR(rb.area, ra.area, 1e-9);
    EXPECT_GT(ra.area, 3.0);
    geos.Free(ra);
    geos.Free(rb);

    // Lettering: a bowl of 400 short pieces on as many layers, some ends a
    // slip apart.
    std::vector<DxfLayer> layers(400);
    std::vector<Point> drawn;
    const double r = 2.0;
    for (int k = 0; k < 400; ++k) {
        const double t0 = 2 * M_PI * k / 400, t1 = 2 * M_PI * (k + 1) / 400;
        CPolyline piece;
        piece.Add(r * std::cos(t0), r * std::sin(t0), 0);
        piece.Add(r * std::cos(0.5 * (t0 + t1)) * 1.0001, r * std::sin(0.5 * (t0 + t1)) * 1.0001, 0);
        piece.Add(r * std::cos(t1) + (k % 7 == 0 ? 0.003 : 0), r * std::sin(t1), 0);
        drawn.insert(drawn.end(), piece.points.begin(), piece.points.end());
        layers[k].name = "L" + std::to_string(k);
        layers[k].polylines.push_back(piece);
    }
    const LineworkResult c = CollectLinework(layers);
    ASSERT_EQ(c.closed.size(), 1u);
    CPolyline ring = c.closed[0];
    ring.Close();
    double worst = 0;
    for (const Point& p : drawn)
        worst = std::max(worst, ring.DistanceXY(p));
    EXPECT_LE(worst, kLineworkTolerance / 5 + 1e-9);
}

// A grid of frames with dividers, every node a junction: Cancel stops the
// joining, and without it the drawing gives one outline a frame.
TEST(LineworkRegions, CancelStopsTheJoining)
{
    std::vector<DxfLayer> layers(1);
    auto line = [&](double x0, double y0, double x1, double y1) {
        CPolyline p;
        p.Add(x0, y0, 0);
        p.Add(x1, y1, 0);
        layers[0].polylines.push_back(p);
    };
    for (int i = 0; i < 3000; ++i) {
        const double x = (i % 60) * 50.0, y = (i / 60) * 50.0;
        line(x, y, x + 40, y);
        line(x + 40, y, x + 40, y + 20);
        line(x + 40, y + 20, x, y + 20);
        line(x, y + 20, x, y);
        line(x + 15, y, x + 15, y + 20);
    }
    const auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_THROW(JoinLinework(layers[0].polylines, kLineworkTolerance, kLineworkTolerance, progress),
                 bv::progress_exception);
    const LineworkResult r = CollectLinework(layers);
    EXPECT_EQ(r.closed.size(), 3000u);
    EXPECT_EQ(r.told.inside, 3000u);
}

// A seeded drawing of figures of line-work: rings whose sides may be split,
// spurs out of corners and into the inside, diagonals, crossing diagonals,
// dividers landing on sides or meeting their split ends, squares sharing a
// side once or twice, some with a hole inside a face; each figure turned by
// any angle, at any size, the whole drawing far from the origin or near it.
// A frame with mitred corners is drawn as line-work whose faces GEOS would
// all fill: the region it stands for comes from its two rings instead.
struct LineworkScene {
    std::vector<CPolyline> pieces, polygonized, frameRings;
    std::string about;
};

LineworkScene MakeLineworkScene(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    LineworkScene scene;
    const int figures = 1 + static_cast<int>(random() % 5);
    const double far = unit(random) < 0.3 ? std::pow(10.0, 3 + 2 * unit(random)) : 0;
    const double offX = far * (unit(random) - 0.5), offY = far * (unit(random) - 0.5);
    for (int f = 0; f < figures; ++f) {
        const int kind = static_cast<int>(random() % 7);
        const std::size_t firstPiece = scene.pieces.size();
        const double scale = std::pow(10.0, 0.3 + 2 * unit(random));
        const double angle = 2 * M_PI * unit(random);
        const double w = 0.5 + unit(random), h = 0.5 + unit(random);
        const double cellX = offX + f * 1000.0, cellY = offY;
        const double ca = std::cos(angle), sa = std::sin(angle);
        auto at = [&](double x, double y) {
            return Point(cellX + scale * (ca * x - sa * y), cellY + scale * (sa * x + ca * y), 0);
        };
        auto line = [&](double x0, double y0, double x1, double y1) {
            CPolyline p;
            p.Add(at(x0, y0));
            p.Add(at(x1, y1));
            scene.pieces.push_back(p);
        };
        // A side, split at a random place or not.
        auto side = [&](double x0, double y0, double x1, double y1) {
            if (random() % 2) {
                const double t = 0.2 + 0.6 * unit(random);
                const double xm = x0 + t * (x1 - x0), ym = y0 + t * (y1 - y0);
                line(x0, y0, xm, ym);
                line(xm, ym, x1, y1);
            } else {
                line(x0, y0, x1, y1);
            }
        };
        auto rect = [&](double x, double y, double rw, double rh) {
            side(x, y, x + rw, y);
            side(x + rw, y, x + rw, y + rh);
            side(x + rw, y + rh, x, y + rh);
            side(x, y + rh, x, y);
        };
        const bool hole = random() % 2;
        scene.about += std::to_string(kind) + (hole ? "h " : " ");
        switch (kind) {
        case 0:
            rect(0, 0, w, h);
            if (hole)
                rect(0.35 * w, 0.35 * h, 0.3 * w, 0.3 * h);
            break;
        case 1:
            rect(0, 0, w, h);
            line(0, 0, -0.3 * w, -0.15 * h);
            line(0.85 * w, 0, 0.85 * w, 0.3 * h);
            if (hole)
                rect(0.35 * w, 0.35 * h, 0.3 * w, 0.3 * h);
            break;
        case 2:
            rect(0, 0, w, h);
            line(0, 0, w, h);
            if (hole)
                rect(0.65 * w, 0.1 * h, 0.25 * w, 0.25 * h);
            break;
        case 3: {
            const double t = 0.3 + 0.4 * unit(random);
            if (random() % 2) {
                side(0, 0, t * w, 0);
                side(t * w, 0, w, 0);
                side(w, 0, w, h);
                side(w, h, t * w, h);
                side(t * w, h, 0, h);
                side(0, h, 0, 0);
            } else {
                line(0, 0, w, 0);
                line(w, 0, w, h);
                line(w, h, 0, h);
                line(0, h, 0, 0);
            }
            line(t * w, 0, t * w, h);
            if (hole)
                rect(0.05 * w, 0.4 * h, 0.2 * w, 0.2 * h);
            break;
        }
        case 4:
            rect(0, 0, w, h);
            line(w, 0, 2 * w, 0);
            line(2 * w, 0, 2 * w, h);
            line(2 * w, h, w, h);
            if (random() % 2)
                line(w, h, w, 0);
            if (hole)
                rect(0.35 * w, 0.35 * h, 0.3 * w, 0.3 * h);
            break;
        case 5:
            rect(0, 0, w, h);
            line(0, 0, w, h);
            line(w, 0, 0, h);
            if (hole)
                rect(0.4 * w, 0.05 * h, 0.2 * w, 0.15 * h);
            break;
        default: {
            const double m = (0.1 + 0.2 * unit(random)) * std::min(w, h);
            rect(0, 0, w, h);
            rect(m, m, w - 2 * m, h - 2 * m);
            line(0, 0, m, m);
            line(w, 0, w - m, m);
            line(w, h, w - m, h - m);
            line(0, h, m, h - m);
            for (const auto& [x0, y0, x1, y1] : {std::array<double, 4>{0, 0, w, h}, std::array<double, 4>{m, m, w - m, h - m}}) {
                CPolyline ring;
                ring.Add(at(x0, y0));
                ring.Add(at(x1, y0));
                ring.Add(at(x1, y1));
                ring.Add(at(x0, y1));
                scene.frameRings.push_back(ring);
            }
            break;
        }
        }
        if (kind != 6)
            scene.polygonized.insert(scene.polygonized.end(), scene.pieces.begin() + firstPiece, scene.pieces.end());
    }
    // Pieces drawn either way round, in any order, over a few layers.
    for (CPolyline& p : scene.pieces)
        if (random() % 2)
            p.Reverse();
    std::shuffle(scene.pieces.begin(), scene.pieces.end(), random);
    return scene;
}

// LINEWORK_SEEDS sets how many drawings are tried (150 by default).
TEST(LineworkRegions, TheRegionIsWhatGeosPolygonizes)
{
    GeosLinework geos;
    const unsigned seeds = std::getenv("LINEWORK_SEEDS") ? static_cast<unsigned>(std::atoi(std::getenv("LINEWORK_SEEDS"))) : 150;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        std::mt19937 random(seed);
        const LineworkScene scene = MakeLineworkScene(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + " figures " + scene.about);
        std::vector<DxfLayer> layers(1 + random() % 3);
        for (const CPolyline& p : scene.pieces)
            layers[random() % layers.size()].polylines.push_back(p);
        const LineworkResult r = CollectLinework(layers);
        auto mine = geos.OddRule(r.closed);
        auto oracle = geos.Polygonized(scene.polygonized, kLineworkTolerance / 4, scene.frameRings);
        EXPECT_NEAR(mine.area, oracle.area, 1e-7 * oracle.area);
        EXPECT_LE(geos.XorArea(mine, oracle), 1e-7 * oracle.area);
        EXPECT_EQ(mine.rings, oracle.rings);
        geos.Free(mine);
        geos.Free(oracle);
    }
}

}  // namespace
