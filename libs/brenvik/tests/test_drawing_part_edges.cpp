// The edges of a drawing's part against the drawing: every outline is one
// closed edge on the top and one on the bottom, each following its outline
// and no other, whatever the caps' triangles do between the outlines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "brenvik/DrawingPart.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "camlib/DXFReader.h"
#include "camlib/Holes.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"

namespace {

constexpr double kPlateThickness = 3.0;
// The weld distance of the part's mesh, and the float the faces are kept in.
constexpr double kOnOutlineTolerance = 0.0025 + 1e-4;

CPolyline HoleSquare(double x0, double y0, double side)
{
    CPolyline s;
    s.Add(x0, y0, 0);
    s.Add(x0 + side, y0, 0);
    s.Add(x0 + side, y0 + side, 0);
    s.Add(x0, y0 + side, 0);
    return s;
}

CPolyline HoleCircle(double cx, double cy, double diameter, int segments)
{
    CPolyline c;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments;
        c.Add(cx + diameter / 2 * std::cos(a), cy + diameter / 2 * std::sin(a), 0);
    }
    return c;
}

struct HolePlate {
    std::string name;
    double side = 0;     // the plate, a square from the origin
    int rows = 0;        // holes per row and per column
    double pitch = 0;    // from one hole's corner to the next
    double margin = 0;   // from the plate's edge to the first hole
    double hole = 0;     // the square's side or the circle's diameter
    int segments = 0;    // 0: square holes
    bool stray = false;  // a 1 mm square 1 m away
    double x0 = 0, y0 = 0;  // where the plate's corner lies
    // Written as a DXF file (the holes round as CIRCLE entities, whatever
    // `segments` says) and read back as the extrude command reads it.
    bool dxf = false;
    // Turned about the origin by this many degrees: the sides of a column of
    // holes still line up, but their corners no longer lie on one line of
    // floats.
    double turn = 0;
};

std::string DxfRectangle(double x0, double y0, double side)
{
    return fmt::format("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n{}\n20\n{}\n10\n{}\n20\n{}\n10\n{}\n20\n{}\n10\n{}\n20\n{}\n",
                       x0, y0, x0 + side, y0, x0 + side, y0 + side, x0, y0 + side);
}

// The plate written as a millimetre DXF and read as the extrude command
// reads it: the outlines the part must show.
std::vector<CPolyline> ReadPlateDxf(const HolePlate& p)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text += DxfRectangle(p.x0, p.y0, p.side);
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.rows; ++j) {
            const double x = p.x0 + p.margin + i * p.pitch, y = p.y0 + p.margin + j * p.pitch;
            text += p.segments == 0 ? DxfRectangle(x, y, p.hole)
                                    : fmt::format("0\nCIRCLE\n8\n0\n10\n{}\n20\n{}\n30\n0\n40\n{}\n", x + p.hole / 2,
                                                  y + p.hole / 2, p.hole / 2);
        }
    if (p.stray)
        text += DxfRectangle(p.x0 + p.side + 1000, p.y0, 1);
    text += "0\nENDSEC\n0\nEOF\n";
    DXFReader reader;
    reader.ReadDxfText(text);
    std::vector<CPolyline> closed, open;
    CollectDrawingOutlines(reader.GetLayers(), 0.0254, OutlineCopyDistance(true, 1.0), closed, open);
    EXPECT_TRUE(open.empty());
    return closed;
}

std::vector<CPolyline> PlateOutlines(const HolePlate& p)
{
    if (p.dxf)
        return ReadPlateDxf(p);
    if (p.turn != 0) {
        HolePlate upright = p;
        upright.turn = 0;
        std::vector<CPolyline> turned = PlateOutlines(upright);
        const double a = p.turn * M_PI / 180, c = std::cos(a), s = std::sin(a);
        for (CPolyline& outline : turned)
            for (Point& q : outline.points)
                q = Point(c * q.x - s * q.y, s * q.x + c * q.y, q.z);
        return turned;
    }
    std::vector<CPolyline> outlines{HoleSquare(p.x0, p.y0, p.side)};
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.rows; ++j) {
            const double x = p.x0 + p.margin + i * p.pitch, y = p.y0 + p.margin + j * p.pitch;
            outlines.push_back(p.segments == 0 ? HoleSquare(x, y, p.hole)
                                               : HoleCircle(x + p.hole / 2, y + p.hole / 2, p.hole, p.segments));
        }
    if (p.stray)
        outlines.push_back(HoleSquare(p.x0 + p.side + 1000, p.y0, 1));
    return outlines;
}

double DistanceToOutlineXY(const Point& q, const CPolyline& outline)
{
    double best = HUGE_VAL;
    const int n = outline.Size();
    for (int i = 0; i < n; ++i) {
        const Point a = outline.At(i), b = outline.At((i + 1) % n);
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy)));
    }
    return best;
}

// Which outline a loop follows: the one whose box is the loop's and under
// every point of the loop, or -1 when there is none. Outlines are looked up
// by their boxes, so that a panel of thousands checks in a moment.
class OutlineFinder {
public:
    explicit OutlineFinder(const std::vector<CPolyline>& outlines) : outlines(outlines)
    {
        for (std::size_t k = 0; k < outlines.size(); ++k) {
            boxes.push_back(outlines[k].GetBoundingBox());
            byLeft.emplace_back(boxes.back().min.x, k);
        }
        std::sort(byLeft.begin(), byLeft.end());
    }

    int Under(const CPolylinef& loop) const
    {
        const BoundingBox box = CPolyline(loop).GetBoundingBox();
        const auto near = [](double a, double b) { return std::fabs(a - b) <= kSameBox; };
        for (auto it = std::lower_bound(byLeft.begin(), byLeft.end(), std::make_pair(box.min.x - kSameBox, std::size_t(0)));
             it != byLeft.end() && it->first <= box.min.x + kSameBox; ++it) {
            const BoundingBox& o = boxes[it->second];
            if (!near(o.min.y, box.min.y) || !near(o.max.x, box.max.x) || !near(o.max.y, box.max.y))
                continue;
            bool all = true;
            for (int i = 0; i < loop.Size() && all; ++i)
                all = DistanceToOutlineXY(Point(loop.At(i)), outlines[it->second]) <= kOnOutlineTolerance;
            if (all)
                return static_cast<int>(it->second);
        }
        return -1;
    }

private:
    static constexpr double kSameBox = 0.01;
    const std::vector<CPolyline>& outlines;
    std::vector<BoundingBox> boxes;
    std::vector<std::pair<double, std::size_t>> byLeft;
};

// The closed edges at one height, each checked against the outlines: every
// outline is met by exactly one loop, and every loop lies on one outline and
// runs its whole length.
void ExpectOneLoopPerOutline(const bvPolygonObject& part, const std::vector<CPolyline>& outlines, double z)
{
    const OutlineFinder finder(outlines);
    std::vector<int> met(outlines.size(), 0);
    std::size_t loops = 0, astray = 0;
    for (const PolygonEdge& edge : *part.GetEdges()) {
        const CPolylinef& line = edge.polyline;
        if (line.Size() < 3 || !(line.First() == line.Last()) || std::fabs(line.First().z - z) > 1e-3)
            continue;
        ++loops;
        const int k = finder.Under(line);
        if (k < 0) {
            ++astray;
            continue;
        }
        ++met[static_cast<std::size_t>(k)];
        // The loop goes round its outline: its length is the outline's.
        double length = 0, outlineLength = 0;
        for (int i = 0; i + 1 < line.Size(); ++i)
            length += (Point(line.At(i + 1)) - Point(line.At(i))).Length();
        const CPolyline& o = outlines[static_cast<std::size_t>(k)];
        for (int i = 0; i < o.Size(); ++i)
            outlineLength += std::hypot(o.At((i + 1) % o.Size()).x - o.At(i).x, o.At((i + 1) % o.Size()).y - o.At(i).y);
        EXPECT_NEAR(length, outlineLength, 0.01 * outlineLength) << "the loop at z " << z << " of outline " << k;
    }
    EXPECT_EQ(loops, outlines.size()) << "closed edges at z " << z;
    EXPECT_EQ(astray, 0u) << "closed edges at z " << z << " that leave their outline";
    EXPECT_EQ(std::count(met.begin(), met.end(), 1), static_cast<std::ptrdiff_t>(outlines.size()))
        << "outlines with one closed edge at z " << z;
}

void PrintTo(const HolePlate& plate, std::ostream* os)
{
    *os << plate.name;
}

class DrawingPartEdges : public ::testing::TestWithParam<HolePlate> {};

TEST_P(DrawingPartEdges, EveryOutlineIsOneClosedEdgeOnTheTopAndOneOnTheBottom)
{
    const HolePlate& plate = GetParam();
    std::vector<CPolyline> outlines = PlateOutlines(plate);
    DrawingMove move;
    const auto part = MakeDrawingPart(outlines, kPlateThickness, nullptr, &move);
    ASSERT_TRUE(part);
    // A drawing far out is moved by whole metres to start near the origin;
    // one within reach of a machine stays where it is.
    const bool far = std::max(std::fabs(plate.x0), std::fabs(plate.y0)) + plate.side > kDrawingFarFromOrigin;
    EXPECT_EQ(move.Moved(), far);
    EXPECT_EQ(std::fmod(move.dx, 1000.0), 0.0);
    EXPECT_EQ(std::fmod(move.dy, 1000.0), 0.0);
    for (CPolyline& outline : outlines)
        outline.Translate(move.dx, move.dy);
    if (far) {
        EXPECT_NEAR(move.distance, std::hypot(plate.x0, plate.y0), 1e-6);
        const BoundingBox box = part->GetBounds();
        EXPECT_GE(std::min(box.min.x, box.min.y), -1000.0);
        EXPECT_LT(std::max(box.min.x, box.min.y), 1000.0);
    }
    ASSERT_TRUE(part->GetEdges());
    ExpectOneLoopPerOutline(*part, outlines, kPlateThickness);
    ExpectOneLoopPerOutline(*part, outlines, 0.0);
    if (plate.segments > 0) {
        // The hole finder finds every round hole once, through the plate.
        std::vector<hole> holes;
        FindHoles(part, holes, 0.005 * plate.hole);
        EXPECT_EQ(holes.size(), static_cast<std::size_t>(plate.rows * plate.rows));
        for (const hole& h : holes) {
            EXPECT_NEAR(h.diameter, plate.hole, 0.02 * plate.hole);
            EXPECT_NEAR(h.zmax - h.zmin, kPlateThickness, 1e-3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plates, DrawingPartEdges,
    ::testing::Values(HolePlate{"squares_20x20", 410, 20, 20, 5, 10, 0, false},
                      HolePlate{"squares_20x20_stray", 410, 20, 20, 5, 10, 0, true},
                      HolePlate{"squares_7x7", 75, 7, 10, 3, 4, 0, false},
                      HolePlate{"squares_3x3_stray", 13, 3, 4, 1, 2, 0, true},
                      HolePlate{"circles_20x20", 41, 20, 2, 0.5, 1, 32, false},
                      HolePlate{"circles_20x20_stray", 41, 20, 2, 0.5, 1, 32, true},
                      HolePlate{"circles_12x12_coarse", 62, 12, 5, 2, 3, 12, false},
                      HolePlate{"circles_5x5_stray", 26, 5, 5, 1, 2.5, 48, true},
                      HolePlate{"dxf_squares_20x20", 410, 20, 20, 5, 10, 0, false, 0, 0, true},
                      HolePlate{"squares_20x20_turned", 410, 20, 20, 5, 10, 0, false, 0, 0, false, 30},
                      HolePlate{"circles_12x12_turned", 62, 12, 5, 2, 3, 12, true, 0, 0, false, -17},
                      HolePlate{"dxf_circles_20x20", 41, 20, 2, 0.5, 1, 1, false, 0, 0, true},
                      HolePlate{"dxf_circles_95x95_stray", 100, 95, 1.04, 0.6, 0.8, 1, true, 0, 0, true},
                      // Survey coordinates: one hole 6 km out, holes of a
                      // millimetre 100 km out, and a plate just within reach.
                      HolePlate{"square_hole_6km", 50, 1, 0, 20, 10, 0, false, 6.0e6, 0},
                      HolePlate{"circles_20x20_100km", 41, 20, 2, 0.5, 1, 32, false, 1.0e8, -1.0e8 + 250.5},
                      HolePlate{"circles_5x5_9m", 26, 5, 5, 1, 2.5, 48, false, 9000, -3000}),
    [](const ::testing::TestParamInfo<HolePlate>& info) { return info.param.name; });

} // namespace

// Holes whose corners touch (a diagonal of squares, each meeting the next
// at one point) and a hole touching the plate's side: the edges meet where
// the outlines do, and each outline is still one loop of its own.
TEST(DrawingPartEdges, OutlinesTouchingAtACornerAreOneLoopEach)
{
    std::vector<CPolyline> outlines{HoleSquare(0, 0, 40)};
    for (int i = 0; i < 5; ++i)
        outlines.push_back(HoleSquare(5 + 4 * i, 5 + 4 * i, 4));
    outlines.push_back(HoleSquare(30, 10, 4));
    outlines.push_back(HoleSquare(34, 14, 3));
    const auto part = MakeDrawingPart(outlines, kPlateThickness, nullptr, nullptr);
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->GetEdges());
    ExpectOneLoopPerOutline(*part, outlines, kPlateThickness);
    ExpectOneLoopPerOutline(*part, outlines, 0.0);
}

namespace {

// A square of `side` at (x, y), turned by `turn` radians about its centre.
CPolyline TurnedSquare(double x, double y, double side, double turn)
{
    CPolyline square;
    for (int k = 0; k < 4; ++k) {
        const double a = turn + M_PI / 4 + k * M_PI / 2;
        square.Add(Point(x + side / M_SQRT2 * std::cos(a), y + side / M_SQRT2 * std::sin(a), 0));
    }
    return square;
}

}  // namespace

// A hole drawn twice a hair apart: nearer than the mesh's weld the two are
// merged and cancel, and the user is told so; far enough apart they stay
// two outlines and nothing is said, whatever the turn.
TEST(DrawingPartEdges, OutlinesTheWeldMergesAreNamed)
{
    for (const double apart : {0.0006, 0.001, 0.002, 0.02, 0.2}) {
        for (const double turn : {0.0, 0.3, 1.1}) {
            SCOPED_TRACE(fmt::format("{} mm apart, turned {}", apart, turn));
            std::vector<CPolyline> outlines{TurnedSquare(20, 15, 30, 0), TurnedSquare(20, 15, 10, turn),
                                            TurnedSquare(20 + apart * std::cos(turn + 0.4),
                                                         15 + apart * std::sin(turn + 0.4), 10, turn)};
            DrawingMove move;
            const auto part = MakeDrawingPart(outlines, 2.0, nullptr, &move);
            ASSERT_TRUE(part);
            std::vector<hole> holes;
            FindHoles(part, holes, 0.05);
            // Merged, the hole is gone from the part, and said to be; apart
            // by more than the weld, its two outlines bound the slivers
            // between them, which the part keeps as drawn.
            if (apart < kCornerWeld) {
                EXPECT_TRUE(holes.empty());
                EXPECT_EQ(move.weldedTogether, 1u);
            } else {
                EXPECT_EQ(move.weldedTogether, 0u);
            }
        }
    }
}
