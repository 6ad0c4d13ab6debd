// Drawing frames: a sheet's border, a frame inside it, a title block in the
// frame's corner whose sides lie on the frame's and whose rows and columns
// divide it, marks across the margin, or a frame whose corners are joined by
// mitres. However the drawing lists, turns or draws its lines, the part is
// the odd-rule region of its closed figures (border, frame, title block);
// the lines dividing them are left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"
#include "geos_linework.h"

namespace drawing_frames {

constexpr double kTolerance = 0.0254;

CPolyline Segment(double x0, double y0, double x1, double y1)
{
    CPolyline p;
    p.Add(Point(x0, y0, 0));
    p.Add(Point(x1, y1, 0));
    return p;
}

struct Box {
    double x0, y0, x1, y1;
    CPolyline Ring() const
    {
        CPolyline p;
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            p.Add(Point(x, y, 0));
        return p;
    }
};

// A box drawn as lines, one a side, as drawing frames often are, or as a
// closed polyline.
void DrawBox(const Box& b, std::vector<CPolyline>& pieces, bool closed = false)
{
    if (closed) {
        pieces.push_back(b.Ring());
        pieces.back().Close();
        return;
    }
    pieces.push_back(Segment(b.x0, b.y0, b.x1, b.y0));
    pieces.push_back(Segment(b.x1, b.y0, b.x1, b.y1));
    pieces.push_back(Segment(b.x1, b.y1, b.x0, b.y1));
    pieces.push_back(Segment(b.x0, b.y1, b.x0, b.y0));
}

// `count` distinct whole values strictly between two bounds, a step apart.
std::vector<double> Between(std::mt19937& random, double from, double to, int count)
{
    std::vector<double> all;
    for (double v = from + 2; v <= to - 2; v += 1)
        all.push_back(v);
    std::shuffle(all.begin(), all.end(), random);
    all.resize(std::min<std::size_t>(all.size(), static_cast<std::size_t>(count)));
    std::sort(all.begin(), all.end());
    return all;
}

struct Frame {
    std::vector<CPolyline> pieces, figures;
    std::string about;
};

// `style` chooses which boxes are drawn as closed polylines and whether a
// margin mark meets the title block's corner, apart from `random`, which
// draws the frame as before.
Frame MakeFrame(std::mt19937& random, std::mt19937& style)
{
    Frame f;
    const double w = 120 + random() % 300, h = 90 + random() % 200, margin = 5 + random() % 15;
    const Box sheet{0, 0, w, h}, frame{margin, margin, w - margin, h - margin};
    const unsigned closed = style() % 8;
    if (closed)
        f.about = "closed " + std::to_string(closed) + " ";
    DrawBox(sheet, f.pieces, closed & 1);
    DrawBox(frame, f.pieces, closed & 2);
    f.figures = {sheet.Ring(), frame.Ring()};
    if (random() % 4 == 0) {
        // A frame whose corners are joined by mitres keeps its opening.
        f.about += "mitred ";
        f.pieces.push_back(Segment(sheet.x0, sheet.y0, frame.x0, frame.y0));
        f.pieces.push_back(Segment(sheet.x1, sheet.y0, frame.x1, frame.y0));
        f.pieces.push_back(Segment(sheet.x1, sheet.y1, frame.x1, frame.y1));
        f.pieces.push_back(Segment(sheet.x0, sheet.y1, frame.x0, frame.y1));
        return f;
    }
    std::vector<double> marks = Between(random, margin, w - margin, static_cast<int>(random() % 4));
    // The title block in the frame's corner, its sides drawn again where
    // they lie on the frame's; its rows run across it, its columns between
    // two rows.
    const double bw = 40 + random() % static_cast<int>(w - 2 * margin - 45);
    const double bh = 15 + random() % static_cast<int>(h / 3);
    const Box block{frame.x1 - bw, frame.y0, frame.x1, frame.y0 + bh};
    DrawBox(block, f.pieces, closed & 4);
    // Marks across the margin, from the sheet's edge to the frame's, one
    // perhaps ending at the block's corner; some with a triangle whose tip is
    // on the frame, the mark through it (a hole in the margin).
    if (style() % 3 == 0 && std::find(marks.begin(), marks.end(), block.x0) == marks.end()) {
        marks.push_back(block.x0);
        std::sort(marks.begin(), marks.end());
        f.about += "mark at the block's corner ";
    }
    for (double x : marks) {
        f.pieces.push_back(Segment(x, 0, x, margin));
        f.pieces.push_back(Segment(x, h, x, h - margin));
        // Apart from the other marks and the block's side: triangles that
        // overlap are another drawing.
        bool apart = std::fabs(x - block.x0) > 1;
        for (double other : marks)
            apart = apart && (other == x || std::fabs(other - x) > 2);
        if (random() % 2 == 0 || !apart)
            continue;
        const double y = margin / 2;
        f.pieces.push_back(Segment(x, margin, x - 1, y));
        f.pieces.push_back(Segment(x - 1, y, x + 1, y));
        f.pieces.push_back(Segment(x + 1, y, x, margin));
        CPolyline tip;
        for (const auto& [px, py] : {std::pair{x, margin}, {x - 1, y}, {x + 1, y}})
            tip.Add(Point(px, py, 0));
        f.figures.push_back(std::move(tip));
    }
    f.figures.push_back(block.Ring());
    std::vector<double> rows = Between(random, block.y0, block.y1, static_cast<int>(random() % 5));
    for (double y : rows)
        f.pieces.push_back(Segment(block.x0, y, block.x1, y));
    rows.insert(rows.begin(), block.y0);
    rows.push_back(block.y1);
    // Each column at its own place: a line drawn again over part of another
    // is no title block's.
    const std::vector<double> across = Between(random, block.x0, block.x1, static_cast<int>(random() % 6));
    const auto columns = static_cast<int>(across.size());
    for (double x : across) {
        const std::size_t r = random() % (rows.size() - 1);
        const std::size_t s = r + 1 + random() % (rows.size() - 1 - r);
        f.pieces.push_back(Segment(x, rows[r], x, rows[s]));
    }
    f.about += "block " + std::to_string(static_cast<int>(bw)) + "x" + std::to_string(static_cast<int>(bh)) + " rows "
        + std::to_string(rows.size() - 2) + " columns " + std::to_string(columns) + " ";
    return f;
}

DrawingRepeats Read(const std::vector<CPolyline>& pieces, std::vector<CPolyline>& closed)
{
    std::vector<DxfLayer> layers(1);
    layers[0].polylines = pieces;
    std::vector<CPolyline> open;
    return CollectDrawingOutlines(layers, kTolerance, OutlineCopyDistance(true, 1.0), closed, open);
}

TEST(LineworkFrames, AFrameReadsAsItsFiguresWhateverTheOrderOfItsLines)
{
    GeosLinework geos;
    const auto [first, last] = FigureSeeds();
    std::uniform_real_distribution<double> unit(0, 1);
    for (unsigned seed = first; seed <= last; ++seed) {
        std::mt19937 random(seed), style(seed + 0x9e3779b9u);
        Frame f = MakeFrame(random, style);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + f.about);
        // As listed, then listed otherwise, lines reversed, turned and moved.
        for (int way = 0; way < 3; ++way) {
            std::vector<CPolyline> pieces = f.pieces;
            std::vector<CPolyline> figures = f.figures;
            if (way > 0) {
                for (CPolyline& p : pieces)
                    if (random() % 2)
                        p.Reverse();
                if (way == 1)
                    std::reverse(pieces.begin(), pieces.end());
                else
                    std::shuffle(pieces.begin(), pieces.end(), random);
            }
            const double angle = way == 2 ? 2 * std::acos(-1.0) * unit(random) : 0;
            const double dx = way == 2 ? 1e4 * (unit(random) - 0.5) : 0, dy = way == 2 ? 1e4 * (unit(random) - 0.5) : 0;
            auto place = [&](std::vector<CPolyline>& lines) {
                for (CPolyline& p : lines)
                    for (Point& q : p.points)
                        q = Point(dx + std::cos(angle) * q.x - std::sin(angle) * q.y,
                                  dy + std::sin(angle) * q.x + std::cos(angle) * q.y, 0);
            };
            place(pieces);
            auto drawn = geos.OddRule(figures);
            std::vector<CPolyline> closed;
            Read(pieces, closed);
            // Compared where the frame was drawn: far out and turned, sides
            // that agree to a rounding defeat GEOS's overlay, which then
            // loses a mark's triangle touching the frame or leaves slivers
            // along a side the marks end on.
            for (CPolyline& p : closed)
                for (Point& q : p.points) {
                    const double x = q.x - dx, y = q.y - dy;
                    q = Point(std::cos(angle) * x + std::sin(angle) * y, -std::sin(angle) * x + std::cos(angle) * y, 0);
                }
            auto mine = geos.OddRule(closed);
            SCOPED_TRACE("way " + std::to_string(way));
            EXPECT_NEAR(mine.area, drawn.area, 1e-6 * drawn.area);
            EXPECT_LE(geos.XorArea(mine, drawn), 1e-6 * drawn.area);
            geos.Free(mine);
            geos.Free(drawn);
        }
    }
}

}  // namespace drawing_frames
