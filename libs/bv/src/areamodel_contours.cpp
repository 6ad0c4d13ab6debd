// Tracing the boundary of an area model into closed outlines. The walk climbs
// along the left ends of row spans and descends along their right ends, so outer
// boundaries come out clockwise and the boundaries of holes counter-clockwise;
// between two row ends it passes through the ends of the column spans it crosses.

#include "bv/areamodel.h"

#include "bv/Polyline.h"
#include "areamodel_index.h"

#include <spdlog/spdlog.h>

#include <cmath>

using areamodel_detail::TruncIndex;

namespace {

enum class Side
{
    S,
    E
};

class Tracer
{
public:
    Tracer(area_model& model, uint32_t row, size_t index, Side side)
        : model_(model), startRow_(row), startIndex_(index), startSide_(side), row_(row), index_(index),
          side_(side)
    {
    }

    // Traces at most maxSteps steps; false when the outline did not close by then.
    bool Trace(CPolyline& outline, size_t maxSteps)
    {
        Visit();
        outline.Add(Position());
        for (size_t steps = 0; steps < maxSteps; ++steps) {
            Step(outline);
            if (row_ == startRow_ && index_ == startIndex_ && side_ == startSide_)
                return true;
        }
        return false;
    }

private:
    span& Current() { return model_.rows[row_][index_]; }

    void Visit()
    {
        (side_ == Side::S ? Current().sVisited : Current().eVisited) = true;
    }

    Point Position()
    {
        const span& sp = Current();
        return Point(side_ == Side::S ? sp.s : sp.e, model_.y0 + row_ * model_.step, 0.0);
    }

    void MoveTo(const span* target, Side side)
    {
        row_ = target->line;
        index_ = static_cast<size_t>(target - model_.rows[row_].data());
        side_ = side;
    }

    void Step(CPolyline& outline)
    {
        std::vector<span>& row = model_.rows[row_];
        span& current = row[index_];
        const span* above = model_.NextRowOverlap(current);
        const span* below = model_.PrevRowOverlap(current);
        const span* left = index_ > 0 ? &row[index_ - 1] : nullptr;
        const span* right = index_ + 1 < row.size() ? &row[index_ + 1] : nullptr;

        // Which end of the column spans the crossings below pass through.
        bool columnEndE = false;
        if (side_ == Side::E) {
            if (!below) {
                side_ = Side::S;
            } else if (right && right->Overlaps(*below, 0.0)) {
                MoveTo(right, Side::S);
                columnEndE = true;
            } else {
                columnEndE = below->e > current.e;
                MoveTo(below, Side::E);
            }
        } else {
            if (!above) {
                side_ = Side::E;
                columnEndE = true;
            } else if (left && left->Overlaps(*above, 0.0)) {
                MoveTo(left, Side::E);
            } else {
                columnEndE = above->s > current.s;
                MoveTo(above, Side::S);
            }
        }
        Visit();
        const Point p = Position();
        AddColumnCrossings(outline, p, columnEndE);
        outline.Add(p);
    }

    // The columns from the last point's x towards p's x (p's own column only when
    // both round to the same one), through the first span end of each that lies
    // within a step of both points' heights.
    void AddColumnCrossings(CPolyline& outline, const Point& p, bool useE)
    {
        const Point last = outline.At(outline.Size() - 1);
        if (last.x == p.x)
            return;
        const double step = model_.step;
        double a = (last.x - model_.x0) / step;
        double b = (p.x - model_.x0) / step;
        if (a < b) {
            a = std::ceil(a);
            b = std::floor(b);
        } else {
            a = std::floor(a);
            b = std::ceil(b);
        }
        const int count = model_.ColumnCount();
        const int ia = TruncIndex(a, count);
        const int ib = TruncIndex(b, count);
        const int dir = ia > ib ? -1 : 1;
        for (int k = ia; k >= 0 && k < count;) {
            for (const span& sp : model_.columns[k]) {
                const double v = useE ? sp.e : sp.s;
                if (std::fabs(v - last.y) <= step && std::fabs(v - p.y) <= step) {
                    outline.Add(Point(sp.coord, v, 0.0));
                    break;
                }
            }
            if (ia == ib)
                break;
            k += dir;
            if (k == ib)
                break;
        }
    }

    area_model& model_;
    const uint32_t startRow_;
    const size_t startIndex_;
    const Side startSide_;
    uint32_t row_;
    size_t index_;
    Side side_;
};

} // namespace

bool area_model::GetContours(std::vector<CPolyline>& first, std::vector<CPolyline>& second)
{
    SortAndMerge();
    size_t ends = 0;
    for (const std::vector<span>& row : rows)
        ends += 2 * row.size();
    // A closed walk visits every span end at most once; a walk that has not closed
    // after this many steps never will, and is abandoned rather than looping forever.
    const size_t maxSteps = 4 * ends + 4;

    // Visited flags are only ever set, so the first span with an open end never
    // lies before the previous one.
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t k = 0; k < rows[i].size(); ++k) {
            while (!rows[i][k].sVisited || !rows[i][k].eVisited) {
                const Side side = rows[i][k].sVisited ? Side::E : Side::S;
                Tracer tracer(*this, static_cast<uint32_t>(i), k, side);
                CPolyline outline;
                if (!tracer.Trace(outline, maxSteps)) {
                    spdlog::warn("area_model::GetContours: abandoned an outline that did not close ({} points)",
                                 outline.Size());
                    continue;
                }
                if (outline.Orientation() > 0)
                    first.push_back(std::move(outline));
                else
                    second.push_back(std::move(outline));
            }
        }
    }
    return true;
}
