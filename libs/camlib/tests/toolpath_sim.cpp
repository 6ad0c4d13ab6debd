#include "toolpath_sim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "bv/dimension.h"
#include "camlib/Tool.h"

namespace cltest {

namespace {

constexpr float kNoModel = -std::numeric_limits<float>::infinity();
constexpr int kProfileEntries = 16384;
// A rapid that removes less than this only grazes a surface it already cut.
constexpr double kRapidGraze = 1e-3;

// A raster position as a cell index range [lo, hi] of centres within [a, b].
void CellRange(double a, double b, double origin, double cell, int count, int& lo, int& hi)
{
    lo = std::max(0, static_cast<int>(std::ceil((a - origin) / cell - 0.5 - 1e-9)));
    hi = std::min(count - 1, static_cast<int>(std::floor((b - origin) / cell - 0.5 + 1e-9)));
}

// The x interval of a row at height y where the line through p with unit
// direction (ux, uy) has its along-coordinate in [0, length] and its
// perpendicular distance within r; false when empty.
bool BandInterval(const Point& p, double ux, double uy, double length, double r, double y, double& lo, double& hi)
{
    const double dy = y - p.y;
    lo = -std::numeric_limits<double>::infinity();
    hi = std::numeric_limits<double>::infinity();
    const auto clip = [&](double coefficient, double constant, double low, double high) {
        // low <= coefficient * (x - p.x) + constant <= high
        if (std::fabs(coefficient) < 1e-12)
            return constant >= low && constant <= high;
        double a = p.x + (low - constant) / coefficient, b = p.x + (high - constant) / coefficient;
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
        return lo <= hi;
    };
    return clip(-uy, ux * dy, -r, r) && clip(ux, uy * dy, 0.0, length);
}

} // namespace

HeightGridSim::HeightGridSim(const BoundingBox& stock, double cell, double tolerance)
    : x0_(stock.min.x), y0_(stock.min.y), cell_(cell), tolerance_(tolerance)
{
    if (!(cell > 0.0) || !(tolerance > 0.0) || !stock.IsValid())
        throw std::invalid_argument("simulation needs a valid stock, a cell and a tolerance above 0");
    nx_ = std::max(1, static_cast<int>(std::ceil((stock.max.x - stock.min.x) / cell - 1e-9)));
    ny_ = std::max(1, static_cast<int>(std::ceil((stock.max.y - stock.min.y) / cell - 1e-9)));
    heights_.assign(static_cast<size_t>(nx_) * ny_, static_cast<float>(stock.max.z));
    model_.assign(heights_.size(), kNoModel);
    retract_ = stock.max.z + 5.0;
}

Point HeightGridSim::CellCentre(int i, int j) const
{
    return Point(x0_ + (i + 0.5) * cell_, y0_ + (j + 0.5) * cell_, heights_[Index(i, j)]);
}

void HeightGridSim::SetCutter(const bv::cl_cutter& cutter)
{
    cutter_ = cutter;
    stamped_ = false;
    reach_ = cutter.GetRadius();
    reachSq_ = reach_ * reach_;
    const double corner = cutter.GetCornerRadius();
    flat_ = !cutter.IsTapered() && corner < 1e-12;
    ball_ = !cutter.IsTapered() && cutter.GetFlatRadius() < 1e-12 && std::fabs(corner - reach_) < 1e-12;
    profileScale_ = kProfileEntries / reachSq_;
    profile_.assign(kProfileEntries + 1, 0.0f);
    // Each entry holds the height at the lower end of its span of squared
    // radii: the profile rises with the radius, so the cutter is never thinner.
    double last = 0.0;
    for (int k = 0; k <= kProfileEntries; ++k) {
        const double rho = std::min(std::sqrt(k / profileScale_), reach_ * (1.0 - 1e-12));
        double z = last;
        if (ProfileHeight(cutter, rho, z))
            last = z;
        profile_[k] = static_cast<float>(last);
    }
    hasCutter_ = reach_ > 0.0;
    if (hasCutter_ && !ball_ && !flat_)
        BuildLeadTable();
}

bool HeightGridSim::ToolChange(std::shared_ptr<CTool> tool)
{
    if (tool)
        SetCutter(tool->MakeCutter(Dimension::kMM, 0.0));
    else
        problems_.push_back("tool change without a tool");
    return true;
}

double HeightGridSim::ProfileAt(double rhoSquared) const
{
    const size_t k = std::min<size_t>(kProfileEntries, static_cast<size_t>(rhoSquared * profileScale_));
    return profile_[k];
}

void HeightGridSim::SetModel(const std::vector<Tri>& triangles)
{
    std::fill(model_.begin(), model_.end(), kNoModel);
    for (const Tri& t : triangles) {
        const double area = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
        if (std::fabs(area) < 1e-12)
            continue;  // a vertical facet covers no cell centre
        int i0, i1, j0, j1;
        CellRange(std::min({t.a.x, t.b.x, t.c.x}), std::max({t.a.x, t.b.x, t.c.x}), x0_, cell_, nx_, i0, i1);
        CellRange(std::min({t.a.y, t.b.y, t.c.y}), std::max({t.a.y, t.b.y, t.c.y}), y0_, cell_, ny_, j0, j1);
        const double eps = 1e-9 * std::fabs(area);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const double x = x0_ + (i + 0.5) * cell_, y = y0_ + (j + 0.5) * cell_;
                const double wa = ((t.b.x - x) * (t.c.y - y) - (t.c.x - x) * (t.b.y - y)) / area;
                const double wb = ((t.c.x - x) * (t.a.y - y) - (t.a.x - x) * (t.c.y - y)) / area;
                const double wc = 1.0 - wa - wb;
                if (wa < -eps || wb < -eps || wc < -eps)
                    continue;
                float& m = model_[Index(i, j)];
                m = std::max(m, static_cast<float>(wa * t.a.z + wb * t.b.z + wc * t.c.z));
            }
        }
    }
}

double HeightGridSim::Sweep(const Point& a, const Point& b, bool continuing, bool measure, size_t& deepest)
{
    const double R = reach_, R2 = reachSq_;
    double cut = 0.0;
    const auto lower = [&](int i, int j, double value) {
        float& h = heights_[Index(i, j)];
        if (value < h) {
            if (h - value > cut) {
                cut = h - value;
                deepest = Index(i, j);
            }
            h = static_cast<float>(value);
        }
    };
    int j0, j1;
    CellRange(std::min(a.y, b.y) - R, std::max(a.y, b.y) + R, y0_, cell_, ny_, j0, j1);
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);

    if (length < 1e-9) {
        // Straight along the axis: the lowest position cuts everything.
        const double z = std::min(a.z, b.z);
        for (int j = j0; j <= j1; ++j) {
            const double ry = y0_ + (j + 0.5) * cell_ - a.y;
            if (ry * ry > R2)
                continue;
            const double half = std::sqrt(R2 - ry * ry);
            int i0, i1;
            CellRange(a.x - half, a.x + half, x0_, cell_, nx_, i0, i1);
            for (int i = i0; i <= i1; ++i) {
                const double rx = x0_ + (i + 0.5) * cell_ - a.x;
                const double s = rx * rx + ry * ry;
                if (s <= R2)
                    lower(i, j, z + ProfileAt(s));
            }
        }
        return cut;
    }

    // Along the move, the tip is at a.z + k w for w in [0, length]. For a cell
    // at along-coordinate w and distance `across` from the line, the envelope
    // is the least of k w' + P(across^2 + (w - w')^2) over w': a convex
    // function, least where its slope is 0, then clamped to the move.
    const double ux = dx / length, uy = dy / length, k = (b.z - a.z) / length;
    const bool level = b.z == a.z;
    const bool closedForm = level || ball_ || flat_;
    // Where the least lies behind the cell, in units of the chord half-width:
    // sin of the slope angle for a ball, the whole chord for a flat end.
    const double lead = level ? 0.0 : (ball_ ? k / std::sqrt(1.0 + k * k) : (k > 0 ? 1.0 : -1.0));
    // Cells whose least is at the start were lowered as much by the move that
    // ended there (the same cutter at the same point): left out, this halves
    // the work of a path of short moves.
    const double slopeAngle = std::atan(k);
    const double skipUpTo = !continuing ? -std::numeric_limits<double>::infinity()
                                        : (closedForm ? (lead < 0.0 ? lead * R : 0.0) : (k < 0.0 ? -R : 0.0));
    const double reachLimit = R2 * (1.0 + 1e-12);
    if (!closedForm)
        LeadRow(slopeAngle);
    for (int j = j0; j <= j1; ++j) {
        const double y = y0_ + (j + 0.5) * cell_;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const Point* p : {&a, &b}) {
            const double ry = y - p->y;
            if (ry * ry <= R2) {
                const double half = std::sqrt(R2 - ry * ry);
                lo = std::min(lo, p->x - half);
                hi = std::max(hi, p->x + half);
            }
        }
        double bandLo, bandHi;
        if (BandInterval(a, ux, uy, length, R, y, bandLo, bandHi)) {
            lo = std::min(lo, bandLo);
            hi = std::max(hi, bandHi);
        }
        // Only cells beyond the skipped part: where w > skipUpTo.
        const double ry = y - a.y;
        if (std::fabs(ux) > 1e-12) {
            const double edge = a.x + (skipUpTo - uy * ry) / ux;
            if (ux > 0.0)
                lo = std::max(lo, edge - cell_);
            else
                hi = std::min(hi, edge + cell_);
        } else if (uy * ry <= skipUpTo) {
            continue;
        }
        if (!(lo <= hi))
            continue;
        int i0, i1;
        CellRange(lo, hi, x0_, cell_, nx_, i0, i1);
        const double rx0 = x0_ + (i0 + 0.5) * cell_ - a.x;
        double w = rx0 * ux + ry * uy, across = ry * ux - rx0 * uy;
        const double dw = cell_ * ux, dAcross = -cell_ * uy;
        float* row = &heights_[Index(0, j)];
        // One loop per kind of least, each without a branch on the kind. Only
        // a rapid's cut is measured; a feed just takes the lower height,
        // without a branch the processor would mispredict half the time.
        const auto cells = [&]<bool kMeasure, int kLeast>() {
            const float* profile = profile_.data();
            const float* leads = leadRow_.data();
            const double chordScale = kLeadDistances / R, leadSign = k < 0.0 ? -1.0 : 1.0;
            const double scale = profileScale_, z0 = a.z, skip = skipUpTo, limit = reachLimit;
            double wi = w, acrossI = across;
            for (int i = i0; i <= i1; ++i, wi += dw, acrossI += dAcross) {
                if (wi <= skip)
                    continue;
                const double acrossSq = acrossI * acrossI;
                const double chordSq = R2 - acrossSq;
                if (chordSq < 0.0)
                    continue;
                double at = wi;  // w' of the least; level moves: the nearest point
                if constexpr (kLeast == 1)
                    at = wi - lead * std::sqrt(chordSq);
                else if constexpr (kLeast == 2) {
                    const double d = std::sqrt(chordSq) * chordScale;
                    const int d0 = std::min(kLeadDistances - 1, static_cast<int>(d));
                    at = wi - leadSign * (leads[d0] + (d - d0) * (leads[d0 + 1] - leads[d0]));
                }
                at = at < 0.0 ? 0.0 : (at > length ? length : at);
                const double s = acrossSq + (wi - at) * (wi - at);
                if (s > limit)
                    continue;
                const size_t entry = std::min<size_t>(kProfileEntries, static_cast<size_t>(s * scale));
                const float value = static_cast<float>(z0 + k * at + profile[entry]);
                if constexpr (kMeasure) {
                    if (row[i] - value > cut) {
                        cut = row[i] - value;
                        deepest = Index(i, j);
                    }
                }
                row[i] = std::min(row[i], value);
            }
        };
        const int least = lead == 0.0 && closedForm ? 0 : (closedForm ? 1 : 2);
        if (measure)
            least == 0 ? cells.template operator()<true, 0>()
                       : (least == 1 ? cells.template operator()<true, 1>() : cells.template operator()<true, 2>());
        else
            least == 0 ? cells.template operator()<false, 0>()
                       : (least == 1 ? cells.template operator()<false, 1>() : cells.template operator()<false, 2>());
    }
    return cut;
}

void HeightGridSim::BuildLeadTable()
{
    // For each slope angle and distance from the line: how far behind the
    // cell the least of k u + P(across^2 + u^2) lies, found by golden-section
    // search on the exact profile (the table's steps would break the convexity
    // the search relies on). Odd in the slope, even in the distance.
    leads_.assign(static_cast<size_t>(kLeadAngles + 1) * (kLeadDistances + 1), 0.0f);
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int t = 0; t <= kLeadAngles; ++t) {
        // The first row holds the limit of a rising slope: on a level move any
        // point of the flat bottom is least, on the slightest slope only its far edge.
        const double k = std::tan(std::clamp(t * (std::numbers::pi / 2) / kLeadAngles, 1e-9, 1.5707));
        for (int d = 0; d <= kLeadDistances; ++d) {
            // Indexed by the half-chord, in which the lead is nearly straight
            // (exactly so for a ball) even close to the rim.
            const double chord = reach_ * d / kLeadDistances;
            const double across = std::sqrt(std::max(0.0, reachSq_ - chord * chord));
            const auto f = [&](double u) {
                double z = 0.0;
                ProfileHeight(cutter_, std::min(reach_ * (1.0 - 1e-12), std::hypot(across, u)), z);
                return k * u + z;
            };
            double left = -chord, right = chord;
            double c = right - g * (right - left), e = left + g * (right - left);
            double fc = f(c), fe = f(e);
            while (right - left > 1e-7) {
                if (fc <= fe) {
                    right = e;
                    e = c;
                    fe = fc;
                    c = right - g * (right - left);
                    fc = f(c);
                } else {
                    left = c;
                    c = e;
                    fc = fe;
                    e = left + g * (right - left);
                    fe = f(e);
                }
            }
            leads_[static_cast<size_t>(t) * (kLeadDistances + 1) + d] = static_cast<float>(-(fc <= fe ? c : e));
        }
    }
}

void HeightGridSim::LeadRow(double slopeAngle)
{
    // The table's two rows about the move's slope, blended once per move.
    const double t = std::fabs(slopeAngle) / (std::numbers::pi / 2) * kLeadAngles;
    const int t0 = std::min(kLeadAngles - 1, static_cast<int>(t));
    const double ft = t - t0;
    const float* row0 = &leads_[static_cast<size_t>(t0) * (kLeadDistances + 1)];
    const float* row1 = row0 + (kLeadDistances + 1);
    leadRow_.resize(kLeadDistances + 1);
    for (int d = 0; d <= kLeadDistances; ++d)
        leadRow_[d] = static_cast<float>((1 - ft) * row0[d] + ft * row1[d]);
}

void HeightGridSim::MoveTo(const Point& to, bool rapid, const char* name)
{
    ++moves_;
    if (!hasCutter_ || !zKnown_) {
        problems_.push_back(std::string(name) + (hasCutter_ ? " before any height is known" : " before a tool is known"));
        stamped_ = false;
    } else {
        const Point from = xyKnown_ ? position_ : to;
        size_t cell = 0;
        const double cut = Sweep(from, to, xyKnown_ && stamped_, rapid, cell);
        stamped_ = true;
        if (rapid && cut > kRapidGraze) {
            const int i = static_cast<int>(cell % nx_), j = static_cast<int>(cell / nx_);
            rapidCuts_.push_back({cut, CellCentre(i, j), model_[cell], name});
        }
    }
    position_ = to;
    xyKnown_ = zKnown_ = true;
}

void HeightGridSim::Retract()
{
    if (!xyKnown_) {
        position_.z = retract_;
        zKnown_ = true;
        return;
    }
    MoveTo(Point(position_.x, position_.y, retract_), true, "Retract");
}

void HeightGridSim::Plunge(double z)
{
    if (!xyKnown_) {
        problems_.push_back("Plunge before any XY position is known");
        return;
    }
    MoveTo(Point(position_.x, position_.y, z), false, "Plunge");
}

void HeightGridSim::Rapid(const Point& target) { MoveTo(target, true, "Rapid"); }

void HeightGridSim::RapidXY(const Point& target)
{
    MoveTo(Point(target.x, target.y, zKnown_ ? position_.z : target.z), true, "RapidXY");
}

void HeightGridSim::RapidZ(double z)
{
    if (!xyKnown_) {
        position_.z = z;
        zKnown_ = true;
        return;
    }
    MoveTo(Point(position_.x, position_.y, z), true, "RapidZ");
}

void HeightGridSim::Linear(const Point& target) { MoveTo(target, false, "Linear"); }

void HeightGridSim::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    const Point first(start.x, start.y, center.z);
    if (!xyKnown_ || !zKnown_ || std::hypot(position_.x - first.x, position_.y - first.y) > 1e-4 ||
        std::fabs(position_.z - first.z) > 1e-4)
        MoveTo(first, false, "Linear");
    const double r0 = std::hypot(start.x - center.x, start.y - center.y);
    const double r1 = std::hypot(end.x - center.x, end.y - center.y);
    const double sweep = ControllerArcSweep(center, start, end, counterClockwise);
    // Chords no further than a tenth of the tolerance from the arc.
    const double r = std::max(r0, r1), sag = tolerance_ / 10.0;
    const double step = r > sag ? 2.0 * std::acos(1.0 - sag / r) : 1.0;
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
    for (int k = 1; k <= n; ++k) {
        MoveTo(ArcPointAt(center, start, end, sweep, static_cast<double>(k) / n), false, "ArcXY");
        if (k < n)
            --moves_;  // one arc is one move
    }
}

namespace {

struct Neighbour {
    int di, dj;
    double lift;  // the ball's lower surface above its lowest point at that distance
};

// The cells within the radius of a centre, with the height of a ball of that
// radius above its lowest point at each.
std::vector<Neighbour> BallNeighbours(double radius, double cell)
{
    std::vector<Neighbour> out;
    const int n = static_cast<int>(std::floor(radius / cell));
    for (int dj = -n; dj <= n; ++dj) {
        for (int di = -n; di <= n; ++di) {
            const double d = std::hypot(di, dj) * cell;
            if (d <= radius)
                out.push_back({di, dj, radius - std::sqrt(radius * radius - d * d)});
        }
    }
    return out;
}

} // namespace

SimFinding HeightGridSim::DeepestGouge() const
{
    // A cell centre stands for its whole cell: the ball is one cell wider, so
    // that a cut within tolerance of a wall reaches a neighbour across it.
    const std::vector<Neighbour> ball = BallNeighbours(tolerance_ + cell_, cell_);
    SimFinding worst;
    for (int j = 0; j < ny_; ++j) {
        for (int i = 0; i < nx_; ++i) {
            if (model_[Index(i, j)] == kNoModel)
                continue;
            // The eroded surface: the lowest the ball, resting on the model
            // anywhere near, reaches above this cell.
            double eroded = std::numeric_limits<double>::infinity();
            for (const Neighbour& nb : ball) {
                const int a = i + nb.di, b = j + nb.dj;
                if (a < 0 || b < 0 || a >= nx_ || b >= ny_ || model_[Index(a, b)] == kNoModel)
                    continue;
                eroded = std::min(eroded, model_[Index(a, b)] + nb.lift);
            }
            const double depth = eroded - heights_[Index(i, j)];
            if (depth > worst.amount)
                worst = {depth, CellCentre(i, j), model_[Index(i, j)], {}};
        }
    }
    return worst;
}

SimFinding HeightGridSim::HighestLeft(double stockToLeave, const BoundingBox& region) const
{
    const std::vector<Neighbour> ball = BallNeighbours(stockToLeave + cell_, cell_);
    int i0 = 0, i1 = nx_ - 1, j0 = 0, j1 = ny_ - 1;
    if (region.xValid && region.yValid) {
        CellRange(region.min.x, region.max.x, x0_, cell_, nx_, i0, i1);
        CellRange(region.min.y, region.max.y, y0_, cell_, ny_, j0, j1);
    }
    SimFinding worst;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            if (model_[Index(i, j)] == kNoModel)
                continue;
            // The model grown by a ball of the stock to leave.
            double grown = -std::numeric_limits<double>::infinity();
            for (const Neighbour& nb : ball) {
                const int a = i + nb.di, b = j + nb.dj;
                if (a < 0 || b < 0 || a >= nx_ || b >= ny_ || model_[Index(a, b)] == kNoModel)
                    continue;
                grown = std::max(grown, model_[Index(a, b)] + stockToLeave - nb.lift);
            }
            const double left = heights_[Index(i, j)] - grown;
            if (left > worst.amount)
                worst = {left, CellCentre(i, j), model_[Index(i, j)], {}};
        }
    }
    return worst;
}

} // namespace cltest
