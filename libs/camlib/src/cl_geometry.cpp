#include "camlib/cl_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <atomic>
#include <limits>
#include <new>
#include <span>
#include <type_traits>

#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_planar.h"

namespace bv {

namespace {

// The largest rise or lean, end to end, of a segment counted level or upright.
constexpr double kLevelSpread = 1e-6;
// sin(3 degrees): facets at least this steep take part in the vertical-surface pass.
const double kSteepNormalZ = std::sin(0.05235987755982988);

// Casting a huge or non-finite double to int is undefined; clamp first.
int ToInt(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    return static_cast<int>(v);
}

template <class T>
bool Before(const T& a, const T& b)
{
    const float za = a.GetMaxZ(), zb = b.GetMaxZ();
    if (za != zb)
        return za < zb;
    if (a.IsExtra() != b.IsExtra())
        return a.IsExtra();
    return b.GetNormal().z > a.GetNormal().z;
}

struct Merge {
    int kind; // 0 point, 1 line, 2 triangle
    int a, b;
};

// Sorts one bucket list by falling height and drops repeats; the normal
// merges of neighbouring repeats are recorded for a later, single-threaded pass.
template <class T>
void SortList(std::vector<int>& ids, const cl_geometry::prim_list<T>& prims, int kind, std::vector<Merge>& merges)
{
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return Before(prims[a], prims[b]); });
    if (ids.empty())
        return;
    for (std::size_t k = 0; k + 1 < ids.size(); ++k)
        if (prims[ids[k]].IsSame(prims[ids[k + 1]]))
            merges.push_back({kind, ids[k], ids[k + 1]});
    ids.erase(std::unique(ids.begin(), ids.end(), [&](int a, int b) { return prims[a].IsSame(prims[b]); }),
              ids.end());
    // The two copies of an edge shared by two facets carry different normals,
    // so a third primitive of the same height can sort between them; such
    // repeats are found within each run of equal heights.
    std::size_t kept = 0;
    for (std::size_t k = 0, run = 0; k < ids.size(); ++k) {
        if (k > 0 && prims[ids[k]].GetMaxZ() != prims[ids[k - 1]].GetMaxZ())
            run = kept;
        bool repeat = false;
        for (std::size_t m = run; m < kept && !repeat; ++m) {
            if (prims[ids[m]].IsSame(prims[ids[k]])) {
                merges.push_back({kind, ids[m], ids[k]});
                repeat = true;
            }
        }
        if (!repeat)
            ids[kept++] = ids[k];
    }
    ids.resize(kept);
    std::reverse(ids.begin(), ids.end());
}

// The primitive whose normal leans more takes the other's; the first of the pair on a tie.
void MergeNormal(cl_object& a, cl_object& b)
{
    if (b.GetNormal().z < a.GetNormal().z)
        b.SetNormal(a.GetNormal());
    else
        a.SetNormal(b.GetNormal());
}

cl_geometry::scan_t ScanEntry(int id, const cl_obj_point& prim)
{
    const Pointf& p = prim.GetPoint();
    return {id, prim.GetMaxZ(), p.x, p.x, p.y, p.y};
}

cl_geometry::scan_t ScanEntry(int id, const cl_line& prim)
{
    const Pointf &a = prim.GetP0(), &b = prim.GetP1();
    return {id, prim.GetMaxZ(), std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

cl_geometry::scan_t ScanEntry(int id, const cl_triangle& prim)
{
    const Pointf &a = prim.GetV0(), &b = prim.GetV1(), &c = prim.GetV2();
    return {id,
            prim.GetMaxZ(),
            std::min({a.x, b.x, c.x}),
            std::max({a.x, b.x, c.x}),
            std::min({a.y, b.y, c.y}),
            std::max({a.y, b.y, c.y})};
}

// What every entry of a cell's lists reaches: the highest top and the box
// holding their boxes. A cell with no entries is passed over by any query.
cl_geometry::scan_t CellExtent(const cl_geometry::bucket_t& b)
{
    cl_geometry::scan_t all{-1, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (const auto* list : {&b.pointScan, &b.lineScan, &b.triangleScan})
        for (const cl_geometry::scan_t& e : *list) {
            all.maxZ = std::max(all.maxZ, e.maxZ);
            all.x0 = std::min(all.x0, e.x0);
            all.x1 = std::max(all.x1, e.x1);
            all.y0 = std::min(all.y0, e.y0);
            all.y1 = std::max(all.y1, e.y1);
        }
    return all;
}

// The scan list of an id list, once the ids are sorted.
template <class T>
void Refill(const std::vector<int>& ids, std::vector<cl_geometry::scan_t>& scan, const cl_geometry::prim_list<T>& prims)
{
    scan.clear();
    scan.reserve(ids.size());
    for (int id : ids)
        scan.push_back(ScanEntry(id, prims[static_cast<std::size_t>(id)]));
}

} // namespace

std::shared_ptr<cl_geometry> cl_geometry::Create(const BoundingBox& box, int count, double tolerance,
                                                 double toolSize, bool keep)
{
    const Point lo = box.GetMin(), size = box.GetSize();
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(size.x) || !std::isfinite(size.y))
        throw bv::Exception("cl_geometry::Create() - the model's box is not finite");
    // A flat or degenerate model may have no width or depth; a side of zero
    // would divide by zero when the cells are sized.
    const double minSide = std::max(std::fabs(tolerance), 1e-6);
    const double sx = std::max(size.x, minSide), sy = std::max(size.y, minSide);

    int cells = ToInt(std::sqrt(static_cast<double>(std::max(count, 0))), 0, INT_MAX);
    cells = std::min(cells, GetMaxGridCells());
    cells = std::max(cells, GetMinGridCells());
    if (toolSize > 0.0) {
        const double c = toolSize / 5.0;
        const int m = ToInt(std::max(sx / c, sy / c), 0, INT_MAX);
        cells = std::min(cells, m);
        cells = std::max(cells, GetMinGridCells());
    }
    const double L = std::max(sx, sy);
    const int nx = std::max(2, ToInt(sx / L * cells, 0, INT_MAX));
    const int ny = std::max(2, ToInt(sy / L * cells, 0, INT_MAX));

    std::shared_ptr<cl_geometry> g(new cl_geometry());
    g->columns_ = nx + 1;
    g->rows_ = ny + 1;
    g->toolSize_ = toolSize;
    g->originX_ = lo.x;
    g->originY_ = lo.y;
    g->cellX_ = sx / nx;
    g->cellY_ = sy / ny;
    g->tolerance_ = tolerance;
    g->keep_ = keep;
    return g;
}

int cl_geometry::ClampIndex(double v, int count) const { return ToInt(std::floor(v + 0.5), 0, count - 1); }

void cl_geometry::CellOf(double x, double y, int& i, int& j) const
{
    i = ClampIndex((x - originX_) / cellX_, columns_);
    j = ClampIndex((y - originY_) / cellY_, rows_);
}

void cl_geometry::CellRange(const BoundingBox& box, int& i0, int& i1, int& j0, int& j1) const
{
    CellOf(box.min.x, box.min.y, i0, j0);
    CellOf(box.max.x, box.max.y, i1, j1);
}

// Neighbouring cell boxes computed from their own centres may leave a gap of
// a rounding error between them, and a segment lying exactly on a cell edge
// would then enter no bucket at all; the boxes overlap a little instead.
bool cl_geometry::CellContains(int i, int j, const cl_object& primitive) const
{
    const double cx = originX_ + i * cellX_, cy = originY_ + j * cellY_;
    const double hx = cellX_ * (0.5 + 1e-6), hy = cellY_ * (0.5 + 1e-6);
    return primitive.IsInBox2D(Point2d(cx - hx, cy - hy), Point2d(cx + hx, cy + hy));
}

// The cells a box may touch: its corners' cells and, for corners that round
// to a node right at a cell edge, their neighbours.
void cl_geometry::InsertRange(const BoundingBox& box, int& i0, int& i1, int& j0, int& j1) const
{
    CellRange(box, i0, i1, j0, j1);
    i0 = std::max(i0 - 1, 0);
    j0 = std::max(j0 - 1, 0);
    i1 = std::min(i1 + 1, columns_ - 1);
    j1 = std::min(j1 + 1, rows_ - 1);
}

namespace {

// At most this many cells a side: a cell index and its neighbours stay well
// inside an int, and the primitives' floats tell no finer cells apart.
constexpr double kMostCellsPerSide = double(1 << 28);
// The cells fitted to the facets are widened until the facets are filed in
// no more than this many cells each on average.
constexpr double kCellsPerFacet = 8.0;
// Facets this much smaller than the cells the box gave refit the cells.
constexpr double kRefitRatio = 4.0;

} // namespace

// The box gives cells of about one facet each when the facets cover it; where
// they cover a small part of it (a stray facet far away, clusters far apart)
// such cells hold thousands of facets, and every drop scans them all. Cells
// are then sized by the facets themselves: about a typical facet's extent,
// widened until the facets are filed in a few cells each, never smaller than
// the tool allows nor larger than the box gave.
void cl_geometry::FitCellsToFacets()
{
    if (triangles_.empty())
        return;
    std::vector<float> extents;
    extents.reserve(triangles_.size());
    for (const cl_triangle& t : triangles_) {
        const Pointf &a = t.GetV0(), &b = t.GetV1(), &c = t.GetV2();
        extents.push_back(std::max(std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}),
                                   std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y})));
    }
    auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
    std::nth_element(extents.begin(), middle, extents.end());
    const double boxCell = std::min(cellX_, cellY_);
    const double sx = cellX_ * (columns_ - 1), sy = cellY_ * (rows_ - 1);
    double cell = std::max({0.7 * static_cast<double>(*middle), toolSize_ / 5.0, std::max(sx, sy) / kMostCellsPerSide,
                            std::max(std::fabs(tolerance_), 1e-6)});
    if (!(cell * kRefitRatio < boxCell))
        return;
    const auto filed = [&](double size) {
        double cells = 0.0;
        for (const cl_triangle& t : triangles_) {
            const Pointf &a = t.GetV0(), &b = t.GetV1(), &c = t.GetV2();
            const double w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
            const double h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
            cells += (w / size + 3.0) * (h / size + 3.0);
        }
        return cells;
    };
    const double most = kCellsPerFacet * static_cast<double>(triangles_.size()) + 1e6;
    while (cell * kRefitRatio < boxCell && filed(cell) > most)
        cell *= 2.0;
    if (!(cell * kRefitRatio < boxCell))
        return;
    const int nx = std::max(2, ToInt(std::ceil(sx / cell), 0, INT_MAX - 4));
    const int ny = std::max(2, ToInt(std::ceil(sy / cell), 0, INT_MAX - 4));
    cellX_ = sx / nx;
    cellY_ = sy / ny;
    columns_ = nx + 1;
    rows_ = ny + 1;
}

std::size_t cl_geometry::FirstCellFrom(int i, int j) const
{
    return static_cast<std::size_t>(
        std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(j, i),
                         [](const cell_ref& c, const std::pair<int, int>& at) {
                             return c.j < at.first || (c.j == at.first && c.i < at.second);
                         }) -
        cells_.begin());
}

const cl_geometry::bucket_t& cl_geometry::GetBucket(int i, int j) const
{
    static const bucket_t kEmpty;
    const std::size_t k = FirstCellFrom(i, j);
    return k < cells_.size() && cells_[k].j == j && cells_[k].i == i ? store_[cells_[k].bucket] : kEmpty;
}

std::size_t cl_geometry::GetMostTrianglesInACell() const
{
    std::size_t most = 0;
    for (const bucket_t& b : store_)
        most = std::max(most, b.triangleIds.size());
    return most;
}

void cl_geometry::Reserve(std::size_t points, std::size_t lines, std::size_t triangles)
{
    if (points > 0)
        points_.reserve(points_.size() + points);
    if (lines > 0)
        lines_.reserve(lines_.size() + lines);
    if (triangles > 0)
        triangles_.reserve(triangles_.size() + triangles);
}

void cl_geometry::AddTriangle(const Point& a, const Point& b, const Point& c, int flag)
{
    // Running out of memory propagates: a model silently missing facets
    // would let the cutter pass through them.
    cl_triangle tri(a, b, c);
    tri.SetFlagged(flag != 0);
    const Point n(tri.GetNormal());
    if (tri.IsVertical()) {
        const Point high(tri.GetV2()), mid(tri.GetV1()), low(tri.GetV0());
        AddLine(high, mid, n, flag, false);
        AddLine(high, low, n, flag, false);
    } else {
        // Filed into the buckets by Build, like the points and edges.
        triangles_.push_back(tri);
        AddLine(a, b, n, flag, false);
        AddLine(b, c, n, flag, false);
        AddLine(c, a, n, flag, false);
    }
    AddPoint(a, n, flag, false);
    AddPoint(b, n, flag, false);
    AddPoint(c, n, flag, false);
    if (std::fabs(n.z) <= kSteepNormalZ)
        steepTriangles_.push_back({a, b, c});
}

void cl_geometry::AddFacet(const Point& a, const Point& b, const Point& c, int flag)
{
    MakeFacet(a, b, c, flag, triangles_, steepTriangles_);
}

void cl_geometry::MakeFacet(const Point& a, const Point& b, const Point& c, int flag, prim_list<cl_triangle>& into,
                            std::vector<steep_t>& steep)
{
    cl_triangle tri(a, b, c);
    tri.SetFlagged(flag != 0);
    // Filed into the buckets by Build: filing here as well would be undone
    // there, which starts from empty buckets.
    if (!tri.IsVertical())
        into.push_back(tri);
    if (std::fabs(tri.GetNormal().z) <= kSteepNormalZ)
        steep.push_back({a, b, c});
}

namespace {

cl_obj_point MakePoint(const Point& p, const Point& normal, int flag, bool extra)
{
    cl_obj_point point(p, normal);
    point.SetFlagged(flag != 0);
    point.SetExtra(extra);
    return point;
}

} // namespace

bool cl_geometry::AddPoint(const Point& p, const Point& normal, int flag, bool extra)
{
    points_.push_back(MakePoint(p, normal, flag, extra));
    return true;
}

bool cl_geometry::AddLine(const Point& a, const Point& b, const Point& normal, int flag, bool extra)
{
    return MakeLine(a, b, normal, flag, extra, lines_);
}

bool cl_geometry::MakeLine(const Point& a, const Point& b, const Point& normal, int flag, bool extra,
                           prim_list<cl_line>& into) const
{
    if (a.IsIdentical(b))
        return false;
    try {
        // A segment counted level or upright is treated as exactly so, off
        // by its whole rise or lean; over a long edge a direction within the
        // model tolerance would move the contact by far more than that
        // tolerance (a drafted wall's corner edge would vanish), so the
        // direction limit shrinks with the length to keep the spread tiny.
        const double length = a.Distance(b);
        cl_line line(a, b, normal, std::min(tolerance_, kLevelSpread / std::max(length, 1e-12)));
        if (line.IsVertical())
            return true; // its ends reach the grid as points
        line.SetFlagged(flag != 0);
        line.SetExtra(extra);
        into.push_back(line);
        return true;
    } catch (const char*) {
        return false; // the ends differ only below float precision
    }
}

namespace {

constexpr std::size_t kAddsPerPiece = std::size_t(1) << 14;

// Runs make(begin, end, made) over pieces of [0, count) on the workers, each
// piece into a Made of its own, then hands the pieces to take in order: the
// lists come out as one pass in item order would leave them. False when the
// progress is cancelled; then nothing is taken.
template <class Made, class Make, class Take>
bool AddInPieces(std::size_t count, Make make, Take take, const std::shared_ptr<progress>& prog, bool step)
{
    const int pieces = static_cast<int>((count + kAddsPerPiece - 1) / kAddsPerPiece);
    std::vector<Made> made(static_cast<std::size_t>(pieces));
    RunParallelFor(
        pieces,
        [&](int begin, int end) {
            for (int piece = begin; piece < end; ++piece) {
                if (prog && prog->IsCancelled())
                    return;
                const std::size_t i0 = static_cast<std::size_t>(piece) * kAddsPerPiece;
                const std::size_t i1 = std::min(count, i0 + kAddsPerPiece);
                make(i0, i1, made[static_cast<std::size_t>(piece)]);
                if (prog && step)
                    prog->Step(static_cast<int>(i1 - i0));
            }
        },
        1);
    if (prog && prog->IsCancelled())
        return false;
    for (Made& piece : made) {
        take(piece);
        piece = Made();
    }
    return true;
}

template <class List>
void Append(List& list, const List& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

} // namespace

bool cl_geometry::AddPoints(std::size_t count, const PointSource& source, int flag,
                            const std::shared_ptr<progress>& prog)
{
    return AddInPieces<prim_list<cl_obj_point>>(
        count,
        [&](std::size_t i0, std::size_t i1, prim_list<cl_obj_point>& made) {
            made.reserve(i1 - i0);
            for (std::size_t i = i0; i < i1; ++i) {
                Point p, normal;
                source(i, p, normal);
                made.push_back(MakePoint(p, normal, flag, false));
            }
        },
        [&](const prim_list<cl_obj_point>& made) { Append(points_, made); }, prog, true);
}

bool cl_geometry::AddLines(std::size_t count, const LineSource& source, int flag,
                           const std::shared_ptr<progress>& prog)
{
    return AddInPieces<prim_list<cl_line>>(
        count,
        [&](std::size_t i0, std::size_t i1, prim_list<cl_line>& made) {
            made.reserve(i1 - i0);
            for (std::size_t i = i0; i < i1; ++i) {
                Point a, b, normal;
                if (source(i, a, b, normal))
                    MakeLine(a, b, normal, flag, false, made);
            }
        },
        [&](const prim_list<cl_line>& made) { Append(lines_, made); }, prog, false);
}

bool cl_geometry::AddFacets(std::size_t count, const FacetSource& source, int flag,
                            const std::shared_ptr<progress>& prog)
{
    struct Made {
        prim_list<cl_triangle> facets;
        std::vector<steep_t> steep;
    };
    return AddInPieces<Made>(
        count,
        [&](std::size_t i0, std::size_t i1, Made& made) {
            made.facets.reserve(i1 - i0);
            for (std::size_t i = i0; i < i1; ++i) {
                Point a, b, c;
                if (source(i, a, b, c))
                    MakeFacet(a, b, c, flag, made.facets, made.steep);
            }
        },
        [&](const Made& made) {
            Append(triangles_, made.facets);
            Append(steepTriangles_, made.steep);
        },
        prog, true);
}

cl_geometry::cell_span cl_geometry::SpanOf(const cl_obj_point& point) const
{
    const Pointf& p = point.GetPoint();
    cell_span span;
    CellOf(p.x, p.y, span.i0, span.j0);
    span.i1 = span.i0;
    span.j1 = span.j0;
    return span;
}

cl_geometry::cell_span cl_geometry::SpanOf(const cl_line& line) const
{
    cell_span span;
    InsertRange(BoundingBox(Point(line.GetP0()), Point(line.GetP1())), span.i0, span.i1, span.j0, span.j1);
    return span;
}

cl_geometry::cell_span cl_geometry::SpanOf(const cl_triangle& t) const
{
    BoundingBox box(Point(t.GetV0()), Point(t.GetV1()));
    box.Extend(Point(t.GetV2()));
    cell_span span;
    InsertRange(box, span.i0, span.i1, span.j0, span.j1);
    return span;
}

// Each band of rows is filed by one worker, which takes the primitives in
// increasing id, so every list comes out as one pass over the primitives in
// id order would leave it: the later sort is stable, and ties keep that order.
// The bands split the rows that hold primitives evenly, wherever they lie in
// the grid; their entries then go to the buckets in row order.
template <class T>
bool cl_geometry::FileAll(int first, const prim_list<T>& prims, std::vector<int> bucket_t::*ids,
                          const std::shared_ptr<progress>& prog)
{
    const int count = static_cast<int>(prims.size()) - first;
    if (count <= 0)
        return true;
    std::vector<cell_span, FirstTouchAllocator<cell_span>> spans(static_cast<std::size_t>(count));
    RunParallelFor(
        count,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k)
                spans[static_cast<std::size_t>(k)] = SpanOf(prims[static_cast<std::size_t>(first + k)]);
        },
        -1);
    if (prog && prog->IsCancelled())
        return false;

    // Band edges at even shares of the spans' first rows.
    constexpr int kBands = 64;
    std::vector<int> starts;
    const std::size_t stride = std::max<std::size_t>(1, spans.size() / 4096);
    for (std::size_t k = 0; k < spans.size(); k += stride)
        starts.push_back(spans[k].j0);
    std::sort(starts.begin(), starts.end());
    std::vector<int> edges{0};
    for (int b = 1; b < kBands; ++b) {
        const int at = starts[starts.size() * static_cast<std::size_t>(b) / kBands];
        if (at > edges.back())
            edges.push_back(at);
    }
    edges.push_back(rows_);
    const int bands = static_cast<int>(edges.size()) - 1;

    struct Entry {
        int j, i, id;
    };
    const auto cellBefore = [](const cell_ref& c, const Entry& e) { return c.j < e.j || (c.j == e.j && c.i < e.i); };
    // The bands are filed a group at a time, so that the entries waiting for
    // their buckets are a share of all of them. Each band's entries go to the
    // buckets of their cells on the band's own worker: a band owns its rows'
    // cells, so no two workers write one bucket. Cells not yet filled get
    // buckets of their own, numbered in row order as if made one by one.
    constexpr int kBandsAtOnce = 8;
    constexpr std::uint32_t kNewCell = std::numeric_limits<std::uint32_t>::max();
    const std::size_t known = cells_.size();
    std::vector<std::vector<Entry>> filed(static_cast<std::size_t>(kBandsAtOnce));
    // Per band, the bucket of each run of entries in one cell (kNewCell for a
    // cell not yet filled), and how many cells it fills first.
    std::vector<std::vector<std::uint32_t>> runBuckets(static_cast<std::size_t>(kBandsAtOnce));
    std::vector<std::size_t> newCells(static_cast<std::size_t>(kBandsAtOnce));
    for (int group = 0; group < bands; group += kBandsAtOnce) {
        const int inGroup = std::min(kBandsAtOnce, bands - group);
        RunParallelFor(
            inGroup,
            [&](int bandBegin, int bandEnd) {
                for (int b = bandBegin; b < bandEnd; ++b) {
                    if (prog && prog->IsCancelled())
                        return;
                    const std::size_t band = static_cast<std::size_t>(group + b);
                    const int j0 = edges[band], j1 = edges[band + 1];
                    std::vector<Entry>& out = filed[static_cast<std::size_t>(b)];
                    for (int k = 0; k < count; ++k) {
                        const cell_span& s = spans[static_cast<std::size_t>(k)];
                        if (s.j1 < j0 || s.j0 >= j1)
                            continue;
                        const T& prim = prims[static_cast<std::size_t>(first + k)];
                        for (int j = std::max(s.j0, j0); j <= std::min(s.j1, j1 - 1); ++j)
                            for (int i = s.i0; i <= s.i1; ++i)
                                if (CellContains(i, j, prim))
                                    out.push_back({j, i, first + k});
                    }
                    // A primitive is filed once a cell, so its id orders it among a cell's.
                    std::sort(out.begin(), out.end(), [](const Entry& x, const Entry& y) {
                        return x.j < y.j || (x.j == y.j && (x.i < y.i || (x.i == y.i && x.id < y.id)));
                    });
                    // The filled cells are in row order, as the entries are:
                    // each is looked for from where the last was found.
                    std::vector<std::uint32_t>& runs = runBuckets[static_cast<std::size_t>(b)];
                    std::size_t& fresh = newCells[static_cast<std::size_t>(b)];
                    fresh = 0;
                    auto from = cells_.begin();
                    const auto to = cells_.begin() + static_cast<std::ptrdiff_t>(known);
                    for (std::size_t k = 0; k < out.size();) {
                        from = std::lower_bound(from, to, out[k], cellBefore);
                        const bool found = from != to && from->j == out[k].j && from->i == out[k].i;
                        runs.push_back(found ? from->bucket : kNewCell);
                        fresh += found ? 0 : 1;
                        const Entry& at = out[k];
                        while (k < out.size() && out[k].j == at.j && out[k].i == at.i)
                            ++k;
                    }
                }
            },
            1);
        if (prog && prog->IsCancelled())
            return false;
        // Where each band's new cells and buckets begin.
        std::vector<std::size_t> firstNew(static_cast<std::size_t>(inGroup));
        std::size_t added = 0;
        for (int b = 0; b < inGroup; ++b) {
            firstNew[static_cast<std::size_t>(b)] = added;
            added += newCells[static_cast<std::size_t>(b)];
        }
        const std::size_t cellsBefore = cells_.size(), bucketsBefore = store_.size();
        cells_.resize(cellsBefore + added);
        store_.resize(bucketsBefore + added);
        RunParallelFor(
            inGroup,
            [&](int bandBegin, int bandEnd) {
                for (int b = bandBegin; b < bandEnd; ++b) {
                    std::vector<Entry>& band = filed[static_cast<std::size_t>(b)];
                    std::vector<std::uint32_t>& runs = runBuckets[static_cast<std::size_t>(b)];
                    std::size_t next = firstNew[static_cast<std::size_t>(b)];
                    std::size_t run = 0;
                    for (std::size_t k = 0; k < band.size(); ++run) {
                        std::size_t end = k + 1;
                        while (end < band.size() && band[end].j == band[k].j && band[end].i == band[k].i)
                            ++end;
                        std::uint32_t bucket = runs[run];
                        if (bucket == kNewCell) {
                            bucket = static_cast<std::uint32_t>(bucketsBefore + next);
                            cells_[cellsBefore + next] = {band[k].j, band[k].i, bucket};
                            ++next;
                        }
                        std::vector<int>& list = store_[bucket].*ids;
                        list.reserve(list.size() + (end - k));
                        for (std::size_t m = k; m < end; ++m)
                            list.push_back(band[m].id);
                        k = end;
                    }
                    band = {};
                    runs = {};
                }
            },
            1);
    }
    std::inplace_merge(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(known), cells_.end(),
                       [](const cell_ref& a, const cell_ref& b) { return a.j < b.j || (a.j == b.j && a.i < b.i); });
    return !(prog && prog->IsCancelled());
}

bool cl_geometry::EnterPoints(int first, const std::shared_ptr<progress>& prog)
{
    return FileAll(first, points_, &bucket_t::pointIds, prog);
}

bool cl_geometry::EnterLines(int first, const std::shared_ptr<progress>& prog)
{
    return FileAll(first, lines_, &bucket_t::lineIds, prog);
}

void cl_geometry::ClearBuckets()
{
    cells_ = {};
    store_ = {};
    built_ = false;
    sorted_ = false;
}

bool cl_geometry::Build(std::shared_ptr<progress> prog)
{
    if (built_)
        return true;
    if (!prog)
        prog = progress::Create();
    ClearBuckets();
    FitCellsToFacets();
    prog->CreateChildren(4);

    // Filing a large model takes seconds: a cancel stops it at once and leaves
    // the geometry unbuilt, so a later Build starts over.
    auto child = prog->GetChild(0);
    const bool points = EnterPoints(0, child);
    child->Finish();
    if (!points || prog->IsCancelled())
        return false;

    child = prog->GetChild(1);
    const bool lines = EnterLines(0, child);
    child->Finish();
    if (!lines || prog->IsCancelled())
        return false;

    child = prog->GetChild(2);
    const bool triangles = FileAll(0, triangles_, &bucket_t::triangleIds, child);
    child->Finish();
    if (!triangles || prog->IsCancelled())
        return false;

    SortBuckets(prog->GetChild(3));
    prog->Finish();
    return true;
}

void cl_geometry::SortBuckets(const std::shared_ptr<progress>& prog)
{
    // The filled cells in row order, in pieces of about a row's worth.
    constexpr std::size_t kCellsPerPiece = 256;
    const int pieces = static_cast<int>((cells_.size() + kCellsPerPiece - 1) / kCellsPerPiece);
    prog->SetSteps(pieces);
    // Sorting only reads the primitives; the normal merges of repeats write
    // primitives that other cells' buckets share, so they are applied after
    // all cells are sorted, in row order.
    std::vector<std::vector<Merge>> merges(static_cast<std::size_t>(pieces));
    std::atomic<bool> unsorted{false};
    RunParallelFor(
        pieces,
        [&](int begin, int end) {
            for (int piece = begin; piece < end; ++piece) {
                // After a cancel the cells left are not sorted, but their scan
                // lists still mirror their ids.
                const bool sort = !prog->IsCancelled();
                std::vector<Merge>& m = merges[static_cast<std::size_t>(piece)];
                const std::size_t c0 = static_cast<std::size_t>(piece) * kCellsPerPiece;
                const std::size_t c1 = std::min(cells_.size(), c0 + kCellsPerPiece);
                for (std::size_t c = c0; c < c1; ++c) {
                    bucket_t& b = store_[cells_[c].bucket];
                    if (sort) {
                        SortList(b.pointIds, points_, 0, m);
                        SortList(b.lineIds, lines_, 1, m);
                        SortList(b.triangleIds, triangles_, 2, m);
                    }
                    Refill(b.pointIds, b.pointScan, points_);
                    Refill(b.lineIds, b.lineScan, lines_);
                    Refill(b.triangleIds, b.triangleScan, triangles_);
                    b.all = CellExtent(b);
                }
                if (sort)
                    prog->Step();
                else
                    unsorted = true;
            }
        },
        -1);
    for (const auto& piece : merges) {
        for (const Merge& m : piece) {
            if (m.kind == 0)
                MergeNormal(points_[m.a], points_[m.b]);
            else if (m.kind == 1)
                MergeNormal(lines_[m.a], lines_[m.b]);
            else
                MergeNormal(triangles_[m.a], triangles_[m.b]);
        }
    }
    prog->Finish();
    built_ = true;
    sorted_ = !unsorted;
}

namespace {

// How much higher than a primitive allows the tip must stand before the
// primitive is passed over by its distance from the axis: far more than the
// contact kernel's rounding.
constexpr double kPassMargin = 1e-6;

// The axis and the cutter's reach in XY. A primitive farther than the reach
// cannot touch the cutter, so it is passed over before the contact kernel
// runs; the margin keeps rounding from dropping one right at the edge.
struct Reach {
    double x, y, r2;
    // For a cutter with a round tip and no flat (a ball, tapered or not): the
    // tip's radius and the height above the tip where the cutter leaves it;
    // beyond the tip the cutter only rises higher.
    double ball, ballTop;

    Reach(double px, double py, const cl_cutter& cutter) : x(px), y(py), ball(0.0), ballTop(0.0)
    {
        const double r = cutter.GetMaxRadius();
        r2 = r * r * (1.0 + 1e-9) + 1e-12;
        if (cutter.GetFlatRadius() == 0.0 && cutter.GetCornerRadius() > 0.0) {
            ball = cutter.GetCornerRadius();
            ballTop = cutter.GetTangentHeight();
        }
    }

    // A disc of the radius given, for the distance alone.
    Reach(double px, double py, double r) : x(px), y(py), r2(r * r * (1.0 + 1e-9) + 1e-12), ball(0.0), ballTop(0.0) {}

    // The square of the distance in XY from the axis to the box.
    double DistanceSquared(float x0, float x1, float y0, float y1) const
    {
        const double dx = std::max({static_cast<double>(x0) - x, 0.0, x - static_cast<double>(x1)});
        const double dy = std::max({static_cast<double>(y0) - y, 0.0, y - static_cast<double>(y1)});
        return dx * dx + dy * dy;
    }

    bool Misses(float x0, float x1, float y0, float y1) const { return DistanceSquared(x0, x1, y0, y1) > r2; }

    // Whether the round tip, standing at z, is above top everywhere d2
    // (squared) or more from the axis: there nothing that reaches no higher
    // than top can raise it. The tip stands g above its lowest point at
    // sqrt(g (2 ball - g)) from the axis.
    bool TipClears(double d2, double top, double z) const
    {
        const double g = top - z + kPassMargin;
        return g < ballTop && d2 > g * (2.0 * ball - g);
    }
};

int Contact(const cl_cutter& cutter, Point& location, const cl_obj_point& prim, Pointf& n)
{
    if (!cutter.DropOnPoint(location, Point(prim.GetPoint())))
        return 0;
    MergeContactNormal(n, prim.GetNormal());
    return 1;
}

int Contact(const cl_cutter& cutter, Point& location, const cl_line& prim, Pointf& n)
{
    return cutter.DropOnSegment(location, prim, &n) ? 2 : 0;
}

int Contact(const cl_cutter& cutter, Point& location, const cl_triangle& prim, Pointf& n)
{
    return cutter.DropOnTriangle(location, prim, &n) ? 3 : 0;
}

// The primitives one query has already put to the contact kernel without
// being raised. The grid files a segment or facet under every cell it
// overlaps, so a query meets most of them several times over. The tip only
// ever rises and every contact test that fails at one height fails at any
// higher one, so such a repeat can be passed over without changing anything.
// A primitive that did raise the point is tested again: at the float-rounded
// height it may raise it once more and restate the contact, as it always did.
// Kept on the stack so that queries on many threads share nothing; once full
// it merely stops remembering.
class TurnedDown {
public:
    bool Contains(int id) const
    {
        for (unsigned k = Slot(id);; k = (k + 1) & kMask) {
            if (slots_[k] == id + 1)
                return true;
            if (slots_[k] == 0)
                return false;
        }
    }

    void Insert(int id)
    {
        if (count_ >= kCapacity / 2)
            return;
        unsigned k = Slot(id);
        while (slots_[k] != 0)
            k = (k + 1) & kMask;
        slots_[k] = id + 1;
        ++count_;
    }

private:
    static constexpr unsigned kCapacity = 256; // a power of two
    static constexpr unsigned kMask = kCapacity - 1;

    static unsigned Slot(int id) { return (static_cast<unsigned>(id) * 2654435761u) >> 24; }

    int slots_[kCapacity] = {}; // id + 1; 0 marks a free slot
    unsigned count_ = 0;
};

// One bucket list, highest first. Returns whether anything raised the point.
// turnedDown may be null for a kind that sits in one bucket only. kByTip
// passes over what a round tip stands clear of by its distance alone.
template <bool kByTip, class T>
bool ScanList(std::span<const cl_geometry::scan_t> list, const cl_geometry::prim_list<T>& prims, const cl_cutter& cutter,
              const Reach& reach, int flag, ProjectedPoint& point, bool& lastFlagged, TurnedDown* turnedDown)
{
    const float offset = static_cast<float>(cutter.GetOffset());
    Pointf n(0.0f, 0.0f, 0.0f);
    bool raised = false;
    for (const cl_geometry::scan_t& entry : list) {
        const int id = entry.id;
        const T& prim = prims[static_cast<std::size_t>(id)];
        if (flag != 0 && prim.IsFlagged())
            continue;
        if (point.p.z > entry.maxZ + offset)
            break;
        if constexpr (kByTip) {
            const double d2 = reach.DistanceSquared(entry.x0, entry.x1, entry.y0, entry.y1);
            // The tip's test is a few products; the record of what was turned
            // down a probe of memory: the cheaper first.
            if (d2 > reach.r2 ||
                reach.TipClears(d2, static_cast<double>(entry.maxZ) + cutter.GetOffset(), point.p.z) ||
                (turnedDown && turnedDown->Contains(id)))
                continue;
        } else if (reach.Misses(entry.x0, entry.x1, entry.y0, entry.y1) || (turnedDown && turnedDown->Contains(id))) {
            continue;
        }
        Point location(point.p);
        if (const int kind = Contact(cutter, location, prim, n)) {
            point.p = Pointf(location);
            point.SetContact(kind);
            point.SetUFromNormal(n);
            lastFlagged = prim.IsFlagged();
            raised = true;
        } else if (turnedDown) {
            turnedDown->Insert(id);
        }
    }
    return raised;
}

} // namespace

// Every drop reads the cells forEachCell hands over, in row order and then
// column order within [i0, i1] x [j0, j1], with each cell's extent and lists.
template <class ForEachCell>
bool cl_geometry::DropThrough(ProjectedPoint& point, const cl_cutter& cutter, int flag,
                              const ForEachCell& forEachCell) const
{
    const double px = point.p.x, py = point.p.y;
    const double r = cutter.GetMaxRadius();
    const double e = std::max(cellX_, cellY_);
    const double limit = (r + e) * (r + e) + 1e-8;
    int i0, i1, j0, j1;
    CellOf(px - r, py - r, i0, j0);
    CellOf(px + r, py + r, i1, j1);
    const Reach reach(px, py, cutter);
    const float offset = static_cast<float>(cutter.GetOffset());
    bool raised = false, lastFlagged = false;
    TurnedDown lines, triangles;
    const auto scanCells = [&](auto byTip) {
        constexpr bool kByTip = decltype(byTip)::value;
        forEachCell(i0, i1, j0, j1,
                    [&](int i, int j, const scan_t& all, std::span<const scan_t> pointScan,
                        std::span<const scan_t> lineScan, std::span<const scan_t> triangleScan) {
                        const double dy = originY_ + j * cellY_ - py;
                        const double dx = originX_ + i * cellX_ - px;
                        if (dx * dx + dy * dy > limit)
                            return;
                        // Each entry's top and box lie within the cell's: where
                        // those pass the cutter by, every entry would.
                        if (point.p.z > all.maxZ + offset)
                            return;
                        if constexpr (kByTip) {
                            const double d2 = reach.DistanceSquared(all.x0, all.x1, all.y0, all.y1);
                            if (d2 > reach.r2 ||
                                reach.TipClears(d2, static_cast<double>(all.maxZ) + cutter.GetOffset(), point.p.z))
                                return;
                        } else if (reach.Misses(all.x0, all.x1, all.y0, all.y1)) {
                            return;
                        }
                        // A point sits in the one cell nearest to it.
                        raised |= ScanList<kByTip>(pointScan, points_, cutter, reach, flag, point, lastFlagged,
                                                   nullptr);
                        raised |= ScanList<kByTip>(lineScan, lines_, cutter, reach, flag, point, lastFlagged, &lines);
                        raised |= ScanList<kByTip>(triangleScan, triangles_, cutter, reach, flag, point, lastFlagged,
                                                   &triangles);
                    });
    };
    // A round tip may pass over what it stands clear of by its distance alone.
    if (reach.ballTop > 0.0)
        scanCells(std::true_type{});
    else
        scanCells(std::false_type{});
    if (raised)
        point.SetMarked(lastFlagged);
    return raised;
}

bool cl_geometry::DropCutter(ProjectedPoint& point, const cl_cutter& cutter, int flag) const
{
    return DropThrough(point, cutter, flag, [this](int i0, int i1, int j0, int j1, const auto& visit) {
        for (int j = j0; j <= j1; ++j)
            for (std::size_t c = FirstCellFrom(i0, j); c < cells_.size() && cells_[c].j == j && cells_[c].i <= i1;
                 ++c) {
                const bucket_t& b = store_[cells_[c].bucket];
                visit(cells_[c].i, j, b.all, b.pointScan, b.lineScan, b.triangleScan);
            }
    });
}

namespace {

// How far a drop's axis, held in floats, may stand off the segment a copy of
// the entries near it was made for, and still be answered from the copy: far
// more than a float step at any coordinate the grid holds.
double NearSlack(double x, double y) { return 1e-6 * (1.0 + std::max(std::fabs(x), std::fabs(y))); }

// The entries of one list a drop from near's disc could read: every one
// above the lowest start with its box within the disc's reach. A list is
// highest first, so a drop starting higher stops where the copy ends.
// cellNearest is how far every entry's box stands beyond the segment's
// reach from the middle (near.along).
void CopyNear(std::span<const cl_geometry::scan_t> list, const Reach& disc, double cellNearest,
              const cl_geometry::near_t& near, cl_geometry::near_t::copied_t& into)
{
    if (into.room.size() < into.size + list.size())
        into.room.resize(std::max<std::size_t>(into.size + list.size(), 2 * into.room.size()));
    cl_geometry::scan_t* const out = into.room.data() + into.size;
    const bool byTip = near.ballTop > 0.0;
    // Every entry's box lies within the cell's: the tip may clear the rest
    // of the list from anywhere along the segment at once (below).
    const bool canStop = byTip && cellNearest > 0.0;
    const double clearTop = std::min(near.ballTop, near.ball);
    const double cellNearest2 = cellNearest * cellNearest;
    std::size_t kept = 0;
    for (const cl_geometry::scan_t& entry : list) {
        if (near.lowest > entry.maxZ + near.offset)
            break;
        if (canStop) {
            // Below the ball's middle the tip's width at a height only
            // shrinks lower down: past the first entry it clears from the
            // cell's nearest, it clears every later one from its own. The
            // margins cover the rounding of that width.
            const double g = static_cast<double>(entry.maxZ) + near.offset - near.lowest + kPassMargin;
            if (g < clearTop && (g * (2.0 * near.ball - g) + 1e-9) * (1.0 + 1e-9) + 1e-12 < cellNearest2)
                break;
        }
        out[kept] = entry;
        const double d2 = disc.DistanceSquared(entry.x0, entry.x1, entry.y0, entry.y1);
        bool keep = d2 <= disc.r2;
        if (byTip) {
            // A round tip passes over an entry by its distance alone (Reach::
            // TipClears) the more easily the higher it starts, the nearer the
            // axis stands to the middle and the smaller its ball: where it
            // would from the lowest start at the nearest place with the
            // largest ball, every drop the copy answers passes it over. The
            // last term covers rounding.
            const double nearest = std::sqrt(d2) - near.along;
            const double g = static_cast<double>(entry.maxZ) + near.offset - near.lowest + kPassMargin;
            keep = keep & !((nearest > 0.0) & (g < near.ballTop) &
                            (nearest * nearest > g * (2.0 * near.ball - g) + 1e-9));
        }
        kept += keep ? 1 : 0;
    }
    into.size += static_cast<std::uint32_t>(kept);
}

} // namespace

void cl_geometry::Gather(near_t& near, const Point& a, const Point& b, const cl_cutter& widest, double narrowing,
                         double lowest) const
{
    const double cutterRadius = widest.GetMaxRadius(), offset = widest.GetOffset();
    near.cells.clear();
    near.points.size = 0;
    near.lines.size = 0;
    near.triangles.size = 0;
    near.radius = -1.0;
    // Lists left unsorted by a cancel may stop a drop where a copy would not.
    if (!sorted_ || !(cutterRadius >= 0.0) || !std::isfinite(lowest) || !std::isfinite(offset))
        return;
    near.x = (a.x + b.x) / 2.0;
    near.y = (a.y + b.y) / 2.0;
    near.along = a.DistanceXY(b) / 2.0 + NearSlack(near.x, near.y);
    near.radius = cutterRadius + near.along + NearSlack(near.x, near.y);
    // The tips Reach passes over entries for by their distance.
    const bool roundTip = widest.GetFlatRadius() == 0.0 && widest.GetCornerRadius() > 0.0;
    near.ball = roundTip ? widest.GetCornerRadius() : 0.0;
    near.ballTop = roundTip && narrowing >= 0.0 ? widest.GetTangentHeight() - narrowing : 0.0;
    // Rounded down, as the drops' starts are compared with it.
    near.lowest = static_cast<float>(lowest);
    if (static_cast<double>(near.lowest) > lowest)
        near.lowest = std::nextafter(near.lowest, -std::numeric_limits<float>::infinity());
    near.offset = static_cast<float>(offset);
    if (static_cast<double>(near.offset) < offset)
        near.offset = std::nextafter(near.offset, std::numeric_limits<float>::infinity());
    const Reach reach(near.x, near.y, near.radius);
    const double e = std::max(cellX_, cellY_);
    const double limit = (near.radius + e) * (near.radius + e) + 1e-8;
    int i0, i1, j0, j1;
    CellOf(near.x - near.radius, near.y - near.radius, i0, j0);
    CellOf(near.x + near.radius, near.y + near.radius, i1, j1);
    for (int j = j0; j <= j1; ++j) {
        const double dy = originY_ + j * cellY_ - near.y;
        for (std::size_t c = FirstCellFrom(i0, j); c < cells_.size() && cells_[c].j == j && cells_[c].i <= i1; ++c) {
            const double dx = originX_ + cells_[c].i * cellX_ - near.x;
            const bucket_t& bucket = store_[cells_[c].bucket];
            if (dx * dx + dy * dy > limit || near.lowest > bucket.all.maxZ + near.offset ||
                reach.Misses(bucket.all.x0, bucket.all.x1, bucket.all.y0, bucket.all.y1))
                continue;
            const near_t::cell_t cell{cells_[c].i, j, bucket.all, near.points.size, near.lines.size,
                                      near.triangles.size};
            const double cellNearest =
                std::sqrt(reach.DistanceSquared(bucket.all.x0, bucket.all.x1, bucket.all.y0, bucket.all.y1)) -
                near.along;
            CopyNear(bucket.pointScan, reach, cellNearest, near, near.points);
            CopyNear(bucket.lineScan, reach, cellNearest, near, near.lines);
            CopyNear(bucket.triangleScan, reach, cellNearest, near, near.triangles);
            if (near.points.size > cell.points || near.lines.size > cell.lines || near.triangles.size > cell.triangles)
                near.cells.push_back(cell);
        }
    }
}

// The copy holds every entry that a drop whose whole reach lies within its
// disc, starting no lower than its lowest, reads past the first tests on
// height and distance: what it left out such a drop would pass over without
// a trace, so the drop reads the same entries in the same order.
bool cl_geometry::Answers(const near_t& near, const ProjectedPoint& point, const cl_cutter& cutter)
{
    if (!(near.radius >= 0.0) || point.p.z < near.lowest || cutter.GetOffset() > near.offset)
        return false;
    const double r = cutter.GetMaxRadius();
    const double dx = static_cast<double>(point.p.x) - near.x, dy = static_cast<double>(point.p.y) - near.y;
    const double room = near.radius - r * (1.0 + 1e-9) - NearSlack(near.x, near.y);
    if (!(room >= 0.0 && dx * dx + dy * dy <= room * room))
        return false;
    if (near.ballTop <= 0.0)
        return true;
    // A copy without what a round tip stands clear of answers only such tips,
    // from along the segment.
    return cutter.GetFlatRadius() == 0.0 && cutter.GetCornerRadius() > 0.0 &&
           cutter.GetCornerRadius() <= near.ball && cutter.GetTangentHeight() >= near.ballTop &&
           dx * dx + dy * dy <= near.along * near.along;
}

bool cl_geometry::DropCutter(const near_t& near, ProjectedPoint& point, const cl_cutter& cutter) const
{
    if (!Answers(near, point, cutter))
        return DropCutter(point, cutter, 0);
    return DropThrough(point, cutter, 0, [&near](int i0, int i1, int j0, int j1, const auto& visit) {
        const std::size_t n = near.cells.size();
        for (std::size_t k = 0; k < n; ++k) {
            const near_t::cell_t& c = near.cells[k];
            if (c.j < j0 || c.j > j1 || c.i < i0 || c.i > i1)
                continue;
            const bool last = k + 1 == n;
            const auto span = [&](const near_t::copied_t& list, std::uint32_t begin, std::uint32_t end) {
                return std::span<const scan_t>(list.room.data() + begin, end - begin);
            };
            visit(c.i, c.j, c.all, span(near.points, c.points, last ? near.points.size : near.cells[k + 1].points),
                  span(near.lines, c.lines, last ? near.lines.size : near.cells[k + 1].lines),
                  span(near.triangles, c.triangles, last ? near.triangles.size : near.cells[k + 1].triangles));
        }
    });
}

bool cl_geometry::AddVerticalSurfaces(double distance, std::shared_ptr<progress> prog)
{
    if (!prog)
        prog = progress::Create();
    prog->CreateChildren(2);
    auto find = prog->GetChild(0);
    find->SetSteps(static_cast<int>(steepTriangles_.size()), L"Finding Vertical Surfaces");
    const int firstPoint = static_cast<int>(points_.size());
    const int firstLine = static_cast<int>(lines_.size());
    for (const steep_t& t : steepTriangles_) {
        if (!find->Step())
            return false;
        const Point n = (t.a - t.b).Cross(t.c - t.b);
        Point g(n.x, n.y, 0.0);
        Point unit = n;
        if (!unit.Normalize() || !g.Normalize())
            continue;
        g *= distance;
        const Point h(0.0, 0.0, 1e-8);
        const Point corners[6] = {t.a + g - h, t.a - g - h, t.b + g - h, t.b - g - h, t.c + g - h, t.c - g - h};
        for (const Point& p : corners)
            AddPoint(p, unit, 0, true);
        AddLine(corners[0], corners[2], unit, 0, true);
        AddLine(corners[2], corners[4], unit, 0, true);
        AddLine(corners[0], corners[4], unit, 0, true);
        AddLine(corners[1], corners[3], unit, 0, true);
        AddLine(corners[3], corners[5], unit, 0, true);
        AddLine(corners[1], corners[5], unit, 0, true);
    }
    find->Finish();
    EnterPoints(firstPoint, nullptr);
    EnterLines(firstLine, nullptr);
    auto sort = prog->GetChild(1);
    SortBuckets(sort);
    sort->Finish();
    prog->Finish();
    return true;
}

void cl_geometry::RemoveVerticalSurfaces()
{
    ClearBuckets();
    auto isExtra = [](const cl_object& o) { return o.IsExtra(); };
    points_.erase(std::remove_if(points_.begin(), points_.end(), isExtra), points_.end());
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), isExtra), lines_.end());
    triangles_.erase(std::remove_if(triangles_.begin(), triangles_.end(), isExtra), triangles_.end());
    built_ = false;
    Build(progress::Create());
}

int cl_geometry::GetMemoryUse() const
{
    const long long bytes = 264LL + 72LL * static_cast<long long>(steepTriangles_.size()) +
                            48LL * static_cast<long long>(points_.size()) +
                            80LL * static_cast<long long>(lines_.size()) +
                            72LL * static_cast<long long>(triangles_.size()) +
                            108LL * static_cast<long long>(store_.size()) + 8LL;
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

} // namespace bv
