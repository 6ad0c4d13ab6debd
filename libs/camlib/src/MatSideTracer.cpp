#include "camlib/MatSideTracer.h"

#include <algorithm>
#include <cmath>

#include "InternalCheck.h"

namespace {

// Points almost straight above or below are not neighbours of a walk.
constexpr double kCosTenDegrees = 0.9848078;
// A step counts as level when its direction rises less than this.
constexpr double kSinOneDegree = 0.0174524;

Point At(const ProjectedPoint& p) { return Point(p.p); }

// The zero vector stays zero: coincident points are real input (a grid sample
// exactly at the level is the same crossing on its X and its Y fibre).
Point UnitOrZero(Point v)
{
    v.Normalize();
    return v;
}

} // namespace

MatSideTracer::MatSideTracer() = default;
MatSideTracer::~MatSideTracer() = default;

Point MatSideTracer::SideNormal(int kind)
{
    switch (kind) {
    case 1: return Point(1.0, 0.0, 0.0);
    case 3: return Point(0.0, 1.0, 0.0);
    case 4: return Point(0.0, -1.0, 0.0);
    default: return Point(-1.0, 0.0, 0.0);
    }
}

bool MatSideTracer::SideOf(int kind, Point d)
{
    d.Normalize();
    const Point n = SideNormal(kind);
    return d.x * n.y - d.y * n.x >= 0.0;
}

bool MatSideTracer::Trace(ProjectedPointChain& input, TracedContourList& output, double gap,
                          const StrideHook& stride)
{
    input_ = &input;
    output_ = &output;
    gapSquared_ = gap * gap;
    inRange_.clear();
    stride_ = stride ? &stride : nullptr;
    taken_ = 0;
    total_ = input.size();
    // The hook must not outlive this call, however it ends.
    struct StrideReset {
        const StrideHook*& stride;
        ~StrideReset() { stride = nullptr; }
    } strideReset{stride_};
    BuildIndex();
    if (stride_)
        (*stride_)(taken_, total_);
    bool result = true;
    while (!input.empty()) {
        ProjectedPointChain chain;
        result = TraceContour(chain) && result;
        output.push_back(std::move(chain));
    }
    // The last points since a stride, and a cancel that came meanwhile.
    if (stride_)
        (*stride_)(taken_, total_);
    return result;
}

bool MatSideTracer::GetContours(TracedContourList& out) const
{
    if (output_ != nullptr)
        out = *output_;
    return true;
}

void MatSideTracer::BuildIndex()
{
    cells_.clear();
    bySeq_.clear();
    alive_.clear();
    seqOf_.clear();
    const size_t n = input_->size();
    if (n == 0)
        return;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (auto it = input_->begin(); it != input_->end(); ++it) {
        // Indexing a million points takes a good part of a second.
        if (stride_ && bySeq_.size() % kStride == kStride - 1)
            (*stride_)(0, total_);
        seqOf_.emplace(&*it, static_cast<int>(bySeq_.size()));
        bySeq_.push_back(it);
        minX = std::min(minX, double(it->p.x));
        minY = std::min(minY, double(it->p.y));
        maxX = std::max(maxX, double(it->p.x));
        maxY = std::max(maxY, double(it->p.y));
    }
    alive_.assign(n, 1);
    // Cells at least a gap wide, and never many more cells than points; a
    // box that is not finite gets one cell, which is the plain scan.
    const double gap = std::sqrt(gapSquared_);
    cellSize_ = gap > 0.0 && std::isfinite(gap) ? gap : 1.0;
    x0_ = minX;
    y0_ = minY;
    nx_ = ny_ = 1;
    if (std::isfinite(maxX - minX) && std::isfinite(maxY - minY)) {
        const double cap = 4.0 * static_cast<double>(n) + 16.0;
        while ((std::floor((maxX - minX) / cellSize_) + 1.0) * (std::floor((maxY - minY) / cellSize_) + 1.0) > cap)
            cellSize_ *= 2.0;
        nx_ = static_cast<int>(std::floor((maxX - minX) / cellSize_)) + 1;
        ny_ = static_cast<int>(std::floor((maxY - minY) / cellSize_)) + 1;
    }
    cells_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(ny_), {});
    for (int s = 0; s < static_cast<int>(n); ++s) {
        const ProjectedPoint& p = *bySeq_[static_cast<size_t>(s)];
        const int ix = nx_ == 1 ? 0 : std::clamp(static_cast<int>((p.p.x - x0_) / cellSize_), 0, nx_ - 1);
        const int iy = ny_ == 1 ? 0 : std::clamp(static_cast<int>((p.p.y - y0_) / cellSize_), 0, ny_ - 1);
        cells_[static_cast<size_t>(iy) * static_cast<size_t>(nx_) + static_cast<size_t>(ix)].push_back(s);
    }
}

void MatSideTracer::CountTaken()
{
    if (++taken_ % kStride == 0 && stride_)
        (*stride_)(taken_, total_);
}

void MatSideTracer::EraseInput(Position c)
{
    const auto at = seqOf_.find(&*c);
    if (at != seqOf_.end()) {
        alive_[static_cast<size_t>(at->second)] = 0;
        seqOf_.erase(at);
    }
    input_->erase(c);
    CountTaken();
}

bool MatSideTracer::CollectInRange(const Point& q)
{
    inRange_.clear();
    found_.clear();
    // The cells a gap either side of q; a q off every cell still reads the nearest ones.
    const auto span = [this](double v, double origin, int count, int& lo, int& hi) {
        lo = 0;
        hi = count - 1;
        if (count == 1 || !std::isfinite(v))
            return;
        const double gap = std::sqrt(gapSquared_);
        lo = static_cast<int>(std::clamp(std::floor((v - gap - origin) / cellSize_), 0.0, double(count - 1)));
        hi = static_cast<int>(std::clamp(std::floor((v + gap - origin) / cellSize_), 0.0, double(count - 1)));
    };
    int xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    span(q.x, x0_, nx_, xLo, xHi);
    span(q.y, y0_, ny_, yLo, yHi);
    for (int iy = yLo; iy <= yHi; ++iy) {
        for (int ix = xLo; ix <= xHi; ++ix) {
            std::vector<int>& cell = cells_[static_cast<size_t>(iy) * static_cast<size_t>(nx_) + static_cast<size_t>(ix)];
            // Points traced or passed over leave their cell on the next visit.
            std::erase_if(cell, [this](int s) { return !alive_[static_cast<size_t>(s)]; });
            for (int s : cell)
                if (At(*bySeq_[static_cast<size_t>(s)]).DistanceXYSquared(q) <= gapSquared_)
                    found_.push_back(s);
        }
    }
    std::sort(found_.begin(), found_.end());
    for (int s : found_)
        inRange_.push_back(bySeq_[static_cast<size_t>(s)]);
    return !inRange_.empty();
}

void MatSideTracer::Take(ProjectedPointChain& chain, Position c, Point& q, bool& side)
{
    const Point p = At(*c);
    side = SideOf(c->GetKind(), p - q);
    q = p;
    chain.push_back(*c);
    EraseInput(c);
}

bool MatSideTracer::TraceContour(ProjectedPointChain& chain)
{
    const ProjectedPoint start = input_->front();
    EraseInput(input_->begin());
    chain.push_back(start);
    Point q = At(start);
    const Point r = q;
    if (!CollectInRange(q))
        return false;

    // Stable, so that equally near points are taken in input order.
    std::stable_sort(inRange_.begin(), inRange_.end(), [&q](Position a, Position b) {
        return At(*a).DistanceSquared(q) < At(*b).DistanceSquared(q);
    });
    const Point d = UnitOrZero(At(*inRange_.front()) - q);
    bool side = false;
    Take(chain, inRange_.front(), q, side);
    while (TraceStep(chain, q, d, side)) {
    }

    if (chain.size() > 1) {
        const Point back = UnitOrZero(At(chain.front()) - At(*std::next(chain.begin())));
        chain.reverse();
        Point rq = r;
        bool rside = SideOf(start.GetKind(), back);
        while (TraceStep(chain, rq, back, rside)) {
        }
    }
    return true;
}

bool MatSideTracer::TraceStep(ProjectedPointChain& chain, Point& q, Point d, bool& side)
{
    d.Normalize();
    CollectInRange(q);
    if (inRange_.size() == 1) {
        Take(chain, inRange_.front(), q, side);
        return true;
    }

    std::erase_if(inRange_, [&q](Position c) { return std::fabs(UnitOrZero(At(*c) - q).z) > kCosTenDegrees; });
    if (inRange_.empty())
        return false;

    std::vector<Position> setAside;
    const auto keeps = [&](Position c) { return SideOf(c->GetKind(), At(*c) - q) == side; };
    const auto firstChanging = std::stable_partition(inRange_.begin(), inRange_.end(), keeps);
    if (firstChanging != inRange_.begin() && firstChanging != inRange_.end()) {
        setAside.assign(firstChanging, inRange_.end());
        inRange_.erase(firstChanging, inRange_.end());
    }
    if (!CAM_CHECK(!inRange_.empty(), "!inRange_.empty()"))
        return false;

    // The cosine to the walk's direction orders the candidates; a candidate at
    // q itself has no direction, so it gets a defined key and goes last.
    struct Keyed {
        Position at;
        bool zero;
        double cosine;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(inRange_.size());
    for (Position c : inRange_) {
        const Point v = At(*c) - q;
        const double len = v.Length();
        keyed.push_back({c, len == 0.0, len == 0.0 ? 0.0 : v.Dot(d) / len});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.zero != b.zero)
            return !a.zero;
        return a.cosine > b.cosine;
    });

    Position chosen = keyed.front().at;
    for (const Keyed& k : keyed) {
        if (!k.zero && std::fabs(UnitOrZero(At(*k.at) - q).z) < kSinOneDegree) {
            chosen = k.at;
            break;
        }
    }

    inRange_.insert(inRange_.end(), setAside.begin(), setAside.end());
    const Point toChosen = At(*chosen) - q;
    const double chosenDistance = toChosen.LengthSquared();
    const Point chosenDir = UnitOrZero(toChosen);
    for (Position c : inRange_) {
        if (c == chosen)
            continue;
        const Point v = At(*c) - q;
        if (v.LengthSquared() < chosenDistance && UnitOrZero(v).Dot(chosenDir) >= 0.0)
            EraseInput(c);
    }
    Take(chain, chosen, q, side);
    return true;
}
