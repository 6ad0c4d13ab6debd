/*
 * Represents a plane region by spans on two sets of evenly spaced lines: rows hold x ranges at a
 * fixed y, columns hold y ranges at a fixed x. Spans may be added in any order and may overlap
 * until SortAndMerge brings each line into sorted, separate spans that carry their line number.
 * Inversion, growth and the overlap searches depend on that form. Invert and Offset establish it
 * themselves before and after their work, while StampDisc and the span-adding methods leave it to
 * the caller.
 */
#include "bv/areamodel.h"

#include "bv/Exception.h"
#include "bv/Point.h"
#include "InternalCheck.h"
#include "areamodel_index.h"

#include <algorithm>
#include <cmath>

using areamodel_detail::TruncIndex;

namespace {

constexpr size_t kSpansReserved = 100;

using Line = std::vector<span>;
using Family = std::vector<Line>;

void CheckFinite(double a, double b, const char* what)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        throw bv::Exception(what);
}

Family EmptyLines(int count)
{
    // Tested before the cast, which would turn a negative count into an enormous size.
    if (count < 0)
        throw bv::Exception("area_model: negative line count");
    Family lines(static_cast<size_t>(count));
    for (Line& line : lines)
        line.reserve(kSpansReserved);
    return lines;
}

// Clamps, sorts and merges one line in place, then stamps the survivors with their line number and
// coordinate. With a range of 0 to 10, the spans [7,12], [1,3] and [2,5] become [1,5] and [7,10].
void Tidy(Line& line, uint32_t index, double coord, double lo, double hi)
{
    for (span& sp : line) {
        sp.s = std::max(lo, sp.s);
        sp.e = std::min(hi, sp.e);
    }
    // A span lying wholly outside the range is left with s > e by the clamp; it
    // holds nothing of the region, and kept it would break every later step that
    // expects s <= e (growth, tracing, the complement).
    line.erase(std::remove_if(line.begin(), line.end(), [](const span& sp) { return sp.s > sp.e; }),
               line.end());
    std::sort(line.begin(), line.end());
    size_t kept = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (kept > 0 && line[kept - 1].Overlaps(line[i], 0.0)) {
            line[kept - 1].Merge(line[i]);
            continue;
        }
        // kept never exceeds i, so this write cannot overwrite a span that is still to be
        // examined.
        span& sp = line[kept++];
        sp = line[i];
        sp.line = index;
        sp.coord = static_cast<float>(coord);
        // Clearing the flags lets a contour trace that follows start with every span end
        // unvisited.
        sp.sVisited = false;
        sp.eVisited = false;
    }
    line.resize(kept);
}

void TidyFamily(Family& lines, double origin, double step, double lo, double hi)
{
    for (size_t i = 0; i < lines.size(); ++i)
        Tidy(lines[i], static_cast<uint32_t>(i), origin + static_cast<double>(i) * step, lo, hi);
}

// Replaces each line's spans by the gaps between them, which requires sorted, separate spans.
// Within 0 to 10, [2,4] and [6,10] become [0,2] and [4,6]; gaps of zero width are dropped, and an
// empty line becomes the whole range.
void InvertFamily(Family& lines, double lo, double hi)
{
    for (Line& line : lines) {
        Line gaps;
        gaps.reserve(line.size() + 1);
        double p = lo;
        for (const span& sp : line) {
            if (sp.s - p > 0.0)
                gaps.emplace_back(p, sp.s);
            p = sp.e;
        }
        if (hi > p)
            gaps.emplace_back(p, hi);
        line.swap(gaps);
    }
}

size_t SpanCount(const Family& lines)
{
    size_t n = 0;
    for (const Line& line : lines)
        n += line.size();
    return n;
}

// Every span swept by a disc of radius r on every line closer than r; the span
// ends go to ends (rows give (s, c), columns (c, s)).
void GrowFamily(Family& lines, double lo, double hi, double r, double step, bool isRow,
                std::vector<Point2d>& ends)
{
    const int n = static_cast<int>(lines.size());
    // Results go to a separate family so that a span already grown is not picked up and grown
    // again.
    Family grown = EmptyLines(n);
    for (int i = 0; i < n; ++i) {
        for (const span& sp : lines[i]) {
            const double c = sp.coord;
            ends.push_back(isRow ? Point2d(sp.s, c) : Point2d(c, sp.s));
            ends.push_back(isRow ? Point2d(sp.e, c) : Point2d(c, sp.e));
            // Passes beyond the last line add nothing; bounding them by n also
            // ends the loop when step is not positive.
            double h = 0.0;
            for (int j = 0; h < r && j < n; ++j, h += step) {
                // Half the chord of the disc at distance h from its centre. With r = 5 and step =
                // 3, the span's own line widens by 5 at each end and the adjacent lines by 4; at h
                // = 6 the loop ends.
                const double w = std::sqrt(r * r - h * h);
                const span g(std::max(sp.s - w, lo), std::min(sp.e + w, hi));
                if (!BV_VERIFY(g.s <= g.e, "sp.s <= sp.e"))
                    continue;
                if (i + j < n)
                    grown[i + j].push_back(g);
                // Skipped for j = 0, where both directions mean the same line and the span would
                // be added twice.
                if (j > 0 && i - j >= 0)
                    grown[i - j].push_back(g);
            }
        }
    }
    lines.swap(grown);
}

// First and last index of the spans of a merged line that overlap sp, as a
// half-open range [first, last).
std::pair<size_t, size_t> OverlapRange(const Line& line, const span& sp)
{
    // Both binary searches need sorted, separate spans, so that s and e rise together. Touching
    // counts as overlap: for [0,2], [4,6], [8,9] and sp = [2,5] the result is [0, 2), the first
    // two spans.
    const auto first = std::lower_bound(line.begin(), line.end(), sp.s,
                                        [](const span& a, double v) { return a.e < v; });
    const auto last = std::upper_bound(first, line.end(), sp.e,
                                       [](double v, const span& a) { return v < a.s; });
    return {static_cast<size_t>(first - line.begin()), static_cast<size_t>(last - line.begin())};
}

} // namespace

void span::Merge(const span& other)
{
    s = std::min(s, other.s);
    e = std::max(e, other.e);
}

// Accepts the bounds in either order and includes both of them.
bool IsBetween(double a, double b, double c)
{
    return a <= b ? (c >= a && c <= b) : (c >= b && c <= a);
}

// Sets up the rows and their x range only; the columns, x0 and the y range keep their values.
bool area_model::InitRows(double xMinIn, double xMaxIn, int rowCount, double stepIn, double y0In)
{
    CheckFinite(xMinIn, xMaxIn, "area_model::InitRows: range is not finite");
    CheckFinite(stepIn, y0In, "area_model::InitRows: step or origin is not finite");
    rows = EmptyLines(rowCount);
    xMin = xMinIn;
    xMax = xMaxIn;
    step = stepIn;
    y0 = y0In;
    return true;
}

bool area_model::Init(double x0In, double y0In, int columnCount, int rowCount, double stepIn)
{
    CheckFinite(x0In, y0In, "area_model::Init: origin is not finite");
    CheckFinite(stepIn, stepIn, "area_model::Init: step is not finite");
    // Both families are built before any member changes, so an exception from a bad count or a
    // failed allocation leaves the model as it was.
    Family newRows = EmptyLines(rowCount);
    Family newColumns = EmptyLines(columnCount);
    rows.swap(newRows);
    columns.swap(newColumns);
    x0 = x0In;
    y0 = y0In;
    step = stepIn;
    xMin = x0;
    // The limits lie on the outermost lines, and n lines enclose n - 1 steps: 11 columns at step
    // 0.5 from x0 = 0 give xMax = 5.
    xMax = x0 + (columnCount - 1) * step;
    yMin = y0;
    yMax = y0 + (rowCount - 1) * step;
    return true;
}

// Adds the border of the range to the rows: full spans on the first and last, and zero-length
// spans at both edges of those between.
void area_model::AddFrame()
{
    if (rows.empty())
        return;
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        rows[i].emplace_back(xMin, xMin);
        rows[i].emplace_back(xMax, xMax);
    }
    rows.front().emplace_back(xMin, xMax);
    rows.back().emplace_back(xMin, xMax);
    SortAndMerge();
}

void area_model::AddRowSpan(int row, double s, double e)
{
    CheckFinite(s, e, "area_model::AddRowSpan: span is not finite");
    if (!BV_VERIFY(row >= 0 && row < RowCount(), "row < RowCount()"))
        return;
    // A span wholly outside the range ends up with s > e here and is removed by the next
    // SortAndMerge.
    rows[row].emplace_back(std::max(s, xMin), std::min(e, xMax));
}

void area_model::AddColumnSpan(int column, double s, double e)
{
    CheckFinite(s, e, "area_model::AddColumnSpan: span is not finite");
    if (!BV_VERIFY(column >= 0 && column < ColumnCount(), "column < ColumnCount()"))
        return;
    columns[column].emplace_back(std::max(s, yMin), std::min(e, yMax));
}

void area_model::SortAndMerge()
{
    TidyFamily(rows, y0, step, xMin, xMax);
    TidyFamily(columns, x0, step, yMin, yMax);
}

void area_model::Invert()
{
    SortAndMerge();
    InvertFamily(rows, xMin, xMax);
    InvertFamily(columns, yMin, yMax);
    // The gaps were created without line numbers or coordinates; this pass fills them in, which
    // the row overlap searches need.
    SortAndMerge();
}

// Adds the disc's chord to each row and column it reaches. The spans are neither clamped nor
// merged here, so SortAndMerge must run before the model is searched.
void area_model::StampDisc(double x, double y, double r)
{
    CheckFinite(x, y, "area_model::StampDisc: centre is not finite");
    CheckFinite(r, r, "area_model::StampDisc: radius is not finite");
    const int rowCount = RowCount();
    // The extra line on each side makes up for truncation, and the d <= r test decides. For y = 5,
    // r = 2, y0 = 0 and step = 1, rows 2 to 8 are tried and rows 3 to 7 get a chord.
    const int firstRow = std::max(0, TruncIndex((y - r - y0) / step - 1.0, rowCount));
    const int lastRow = std::min(rowCount - 1, TruncIndex((y + r - y0) / step + 1.0, rowCount));
    for (int i = firstRow; i <= lastRow; ++i) {
        const double d = std::fabs(y - (y0 + i * step));
        if (d <= r) {
            const double w = std::sqrt(r * r - d * d);
            rows[i].emplace_back(x - w, x + w);
        }
    }
    const int columnCount = ColumnCount();
    const int firstColumn = std::max(0, TruncIndex((x - r - x0) / step, columnCount) - 1);
    const int lastColumn = std::min(columnCount - 1, TruncIndex((x + r - x0) / step, columnCount) + 1);
    for (int j = firstColumn; j <= lastColumn; ++j) {
        const double d = std::fabs(x - (x0 + j * step));
        if (d <= r) {
            const double w = std::sqrt(r * r - d * d);
            columns[j].emplace_back(y - w, y + w);
        }
    }
}

// Grows the region by r in two parts: GrowFamily widens spans within their own family, then a disc
// at every original span end adds chords to both families.
void area_model::Offset(double r)
{
    CheckFinite(r, r, "area_model::Offset: radius is not finite");
    SortAndMerge();
    // One entry per span end: the discs stamped below are exactly these.
    std::vector<Point2d> ends;
    ends.reserve(2 * (SpanCount(rows) + SpanCount(columns)));
    GrowFamily(rows, xMin, xMax, r, step, true, ends);
    GrowFamily(columns, yMin, yMax, r, step, false, ends);
    // Stamping waits until both families have grown, because chords added earlier would be grown
    // as well.
    for (const Point2d& p : ends)
        StampDisc(p.x, p.y, r);
    SortAndMerge();
}

// Finds the leftmost span of the following row that overlaps or touches current. It relies on
// current.line, and the pointer stays valid only while that row is not modified.
span* area_model::NextRowOverlap(const span& current)
{
    const size_t next = static_cast<size_t>(current.line) + 1;
    if (next >= rows.size())
        return nullptr;
    const auto [first, last] = OverlapRange(rows[next], current);
    return first < last ? &rows[next][first] : nullptr;
}

span* area_model::PrevRowOverlap(const span& current)
{
    if (current.line == 0 || current.line > rows.size())
        return nullptr;
    Line& row = rows[current.line - 1];
    const auto [first, last] = OverlapRange(row, current);
    // The rightmost overlap is returned, since the contour walk descends along right ends.
    return first < last ? &row[last - 1] : nullptr;
}
