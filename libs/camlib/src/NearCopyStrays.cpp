#include "NearCopyStrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

// The stray of `simplified`, which keeps some of the points of `drawn` in
// their order, from the stray of `drawn`: each new chord strays as far as
// the farthest of the chords it took the place of, and the farthest point it
// dropped (each drawn chord lies within that of the new one, its distance
// being greatest at an end). `fallback` is added to every segment where the
// kept points cannot be followed.
CutStray SimplifiedStray(const std::vector<Point>& drawn, const CutStray& stray,
                         const std::vector<Point>& simplified, double fallback)
{
    CutStray out;
    const auto lost = [&] { return CutStray(stray.most + fallback); };
    const auto settled = [&] {
        out.Settle();
        return out;
    };
    if (simplified.size() < 2)
        return drawn.size() == simplified.size() ? stray : lost();
    if (drawn.empty() || !drawn[0].IsIdentical(simplified[0]))
        return lost();
    out.segments.reserve(simplified.size() - 1);
    std::size_t at = 0;  // the chord from simplified[at] to simplified[at + 1]
    double farthest = 0.0, most = 0.0;
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        if (at + 1 >= simplified.size())
            return drawn[i].IsIdentical(simplified.back()) ? settled() : lost();
        most = std::max(most, stray.At(i - 1));
        if (drawn[i].IsIdentical(simplified[at + 1])) {
            out.segments.push_back(CutStray::Up(most + farthest));
            most = farthest = 0.0;
            ++at;
            continue;
        }
        farthest = std::max(farthest, PointSegmentDistanceXY(simplified[at], simplified[at + 1], drawn[i]));
    }
    return at + 1 == simplified.size() ? settled() : lost();
}


void StrayOfPieces::AddPiece(const CPolyline& piece, const CutStray& stray)
{
    if (!(stray.most > 0.0) || piece.Size() < 2)
        return;
    const auto& p = piece.points;
    if (p.size() == 2) {
        chords_.push_back({p[0], p[1], stray.most});
        return;
    }
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        inner_.push_back({Key(p[i]), CutStray::Up(stray.At(i - 1)), CutStray::Up(stray.At(i)), HashOf(p[i + 1])});
    sorted_ = false;
}

CutStray StrayOfPieces::Of(const CPolyline& outline)
{
    CutStray out;
    if ((inner_.empty() && chords_.empty()) || outline.Size() < 2)
        return out;
    Prepare();
    const auto& p = outline.points;
    out.segments.reserve(p.size() - 1);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const InnerPoint* a = Inner(p[i]);
        const InnerPoint* b = Inner(p[i + 1]);
        out.segments.push_back(CutStray::Up(a || b ? Between(a, p[i], b, p[i + 1]) : Chord(p[i], p[i + 1])));
    }
    out.Settle();
    return out;
}

StrayOfPieces::Cell StrayOfPieces::CellOf(const Point& p) const
{
    const auto index = [this](double v) {
        return static_cast<long long>(std::clamp(std::floor(v / moved_), -1e15, 1e15));
    };
    return {index(p.x), index(p.y)};
}

void StrayOfPieces::Prepare()
{
    if (!sorted_) {
        std::sort(inner_.begin(), inner_.end(), [](const InnerPoint& x, const InnerPoint& y) { return x.at < y.at; });
        // One entry a point.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < inner_.size(); ++i) {
            if (kept > 0 && inner_[kept - 1].at == inner_[i].at) {
                InnerPoint& both = inner_[kept - 1];
                const float most = std::max({both.before, both.after, inner_[i].before, inner_[i].after});
                both = {both.at, most, most, 0};
            } else
                inner_[kept++] = inner_[i];
        }
        inner_.resize(kept);
        sorted_ = true;
    }
    if (cells_.empty() && !chords_.empty() && moved_ > 0.0)
        for (std::size_t k = 0; k < chords_.size(); ++k)
            for (const Point* end : {&chords_[k].a, &chords_[k].b}) {
                std::vector<std::size_t>& filed = cells_[CellOf(*end)];
                if (filed.empty() || filed.back() != k)
                    filed.push_back(k);
            }
}

std::uint32_t StrayOfPieces::HashOf(const Point& p)
{
    const std::size_t h = std::hash<double>()(p.x + 0.0) * 1000003u ^ std::hash<double>()(p.y + 0.0);
    // 0 is kept for no point after.
    return static_cast<std::uint32_t>(h ^ (h >> 32)) | 1u;
}

const StrayOfPieces::InnerPoint* StrayOfPieces::Inner(const Point& p) const
{
    const PointKey key = Key(p);
    const auto found = std::lower_bound(inner_.begin(), inner_.end(), key,
                                        [](const InnerPoint& x, const PointKey& k) { return x.at < k; });
    return found != inner_.end() && found->at == key ? &*found : nullptr;
}

double StrayOfPieces::Between(const InnerPoint* a, const Point& p, const InnerPoint* b, const Point& q)
{
    // The chord after a point whose next point is the other end.
    if (a && a->next == HashOf(q))
        return a->after;
    if (b && b->next == HashOf(p))
        return b->after;
    // A piece split there, or an end moved: the larger of the point's two
    // chords, the nearer of two such points.
    const double fromA = a ? std::max(a->before, a->after) : HUGE_VAL;
    const double fromB = b ? std::max(b->before, b->after) : HUGE_VAL;
    return std::min(fromA, fromB);
}

double StrayOfPieces::Chord(const Point& p, const Point& q) const
{
    if (cells_.empty())
        return 0.0;
    double stray = 0.0;
    const auto lookAround = [&](const Point& around) {
        const Cell home = CellOf(around);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find(Cell(home.first + dx, home.second + dy));
                if (found == cells_.end())
                    continue;
                for (const std::size_t k : found->second) {
                    const OneChord& c = chords_[k];
                    const double forward = std::max(p.DistanceXY(c.a), q.DistanceXY(c.b));
                    const double backward = std::max(p.DistanceXY(c.b), q.DistanceXY(c.a));
                    double moved = std::min(forward, backward);
                    const double length = c.a.DistanceXY(c.b), segment = p.DistanceXY(q);
                    const double toEnd =
                        std::min({p.DistanceXY(c.a), p.DistanceXY(c.b), q.DistanceXY(c.a), q.DistanceXY(c.b)});
                    // Met at one node: a segment leaving it.
                    if (length <= moved_)
                        moved = std::min(moved, toEnd + length);
                    // A segment the joining draws from an end to the node it meets.
                    if (segment <= moved_)
                        moved = std::min(moved, toEnd + segment);
                    if (moved <= moved_)
                        stray = std::max(stray, c.stray + moved);
                }
            }
    };
    lookAround(p);
    if (CellOf(q) != CellOf(p))
        lookAround(q);
    return stray;
}
