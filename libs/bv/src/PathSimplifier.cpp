#include "bv/PathSimplifier.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "CollinearRuns.h"
#include "PolylineShared.h"
#include "bv/ThreadPool.h"

namespace bv {

using namespace polyline_detail;

namespace {

struct Identity {
    const Point& operator()(const Point& p) const { return p; }
};

// The chord measure over points held in single precision, widened as a
// CPolyline of the same points measures them.
auto WidenedMeasure(const std::vector<Pointf>& points)
{
    return ChordDistanceOf([&points](std::size_t k) { return Point(points[k]); });
}

// Marks what the splitting removes from the points and appends the rest to
// out. False once cancelled() says so.
bool KeepSplitPoints(const std::vector<Pointf>& points, double tolerance, std::vector<Pointf>& out,
                     const std::function<bool(double)>& cancelled)
{
    const std::size_t n = points.size();
    std::vector<char> removed;
    std::atomic<std::size_t> settled{0};
    const double of = static_cast<double>(std::max<std::size_t>(n, 3) - 2);
    const auto asked = [&] { return cancelled(static_cast<double>(settled.load(std::memory_order_relaxed)) / of); };
    const auto measure = WidenedMeasure(points);
    // One thread a stretch: the stretches of a path, and of many paths, are
    // what is shared out.
    if (!MarkSimplifyRemovals(n, tolerance, removed, measure, asked, &settled))
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (!removed[k])
            out.push_back(points[k]);
    return true;
}

} // namespace

// A stretch of the path: its points, the first shared with the stretch
// before it in the piece, until it is simplified; then what it keeps.
struct PathSimplifier::Stretch {
    std::vector<Pointf> points;
    std::vector<Pointf> kept;
    bool continues = false;  // its first point is the last of the stretch before
    bool simplified = false;
};

// A piece of up to kPrePassThreshold points is held as it came, since its
// exact repeats go only when it is simplified; a longer one is thinned as it
// arrives and loses its repeats. What is stored waits in `open` until it is
// cut into stretches, which starts once the piece has more points stored
// than a list simplified whole.
struct PathSimplifier::Held {
    std::vector<Pointf> raw;
    std::optional<CollinearRunFilter<Point, Identity>> thinning;
    std::vector<Pointf> open;
    std::size_t stored = 0;
    std::size_t tested = 1;  // the point of `open` to test next as a stretch's end
    bool cut = false;        // some stretch of the piece is ready
};

PathSimplifier::PathSimplifier(double tolerance, std::size_t pieceSize)
    : tolerance_(tolerance), pieceSize_(pieceSize), held_(std::make_unique<Held>())
{
}

PathSimplifier::~PathSimplifier() = default;
PathSimplifier::PathSimplifier(PathSimplifier&&) noexcept = default;
PathSimplifier& PathSimplifier::operator=(PathSimplifier&&) noexcept = default;

bool PathSimplifier::PieceFull() const { return pieceSize_ > 0 && received_ >= pieceSize_; }

std::size_t PathSimplifier::HeldBytes() const
{
    std::size_t points = held_->raw.capacity() + held_->open.capacity();
    for (const Stretch& s : ready_)
        points += s.points.capacity() + s.kept.capacity();
    return points * sizeof(Pointf);
}

std::size_t PathSimplifier::Ready() const { return ready_.size(); }

// What survives the thinning goes on without its exact repeats.
void PathSimplifier::Store(const Point& p)
{
    const Pointf f(p);
    Held& h = *held_;
    if (!h.open.empty() && h.open.back().IsIdentical(f))
        return;
    h.open.push_back(f);
    if (++h.stored > kStretchListPoints)
        CutStretches();
}

// The stretches of SimplifyStretches, found as their points arrive: a point
// is tested once the point after it is stored.
void PathSimplifier::CutStretches()
{
    Held& h = *held_;
    const auto measure = WidenedMeasure(h.open);
    std::size_t first = 0;
    std::size_t k = std::max<std::size_t>(h.tested, 1);
    for (; k + 1 < h.open.size(); ++k)
        if (EndsStretch(first, k, tolerance_, measure)) {
            Stretch s;
            s.points.assign(h.open.begin() + static_cast<std::ptrdiff_t>(first),
                            h.open.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            s.continues = h.cut;
            h.cut = true;
            ready_.push_back(std::move(s));
            first = k;
        }
    h.tested = k - first;
    if (first > 0)
        h.open.erase(h.open.begin(), h.open.begin() + static_cast<std::ptrdiff_t>(first));
}

// A piece that passes the pre-pass's size is thinned from its first point.
void PathSimplifier::StartThinning()
{
    Held& h = *held_;
    h.thinning.emplace(tolerance_ / 2.0, Identity());
    for (const Pointf& p : h.raw)
        h.thinning->Add(Point(p), [this](const Point& q) { Store(q); });
    std::vector<Pointf>().swap(h.raw);
}

void PathSimplifier::Add(const Pointf& p)
{
    ++received_;
    Held& h = *held_;
    if (h.thinning) {
        h.thinning->Add(Point(p), [this](const Point& q) { Store(q); });
        return;
    }
    h.raw.push_back(p);
    if (received_ == kPrePassThreshold + 1)
        StartThinning();
}

void PathSimplifier::End()
{
    Held& h = *held_;
    Stretch last;
    if (h.thinning) {
        h.thinning->Finish([this](const Point& q) { Store(q); });
    } else if (received_ >= 3) {
        for (const Pointf& p : h.raw)
            Store(Point(p));
    } else {
        // Too short to simplify: kept as it came, repeats and all.
        last.kept = h.raw;
        last.simplified = true;
    }
    if (!last.simplified) {
        last.points = std::move(h.open);
        last.continues = h.cut;
    }
    if (!last.points.empty() || !last.kept.empty())
        ready_.push_back(std::move(last));
    held_ = std::make_unique<Held>();
    received_ = 0;
}

bool PathSimplifier::SimplifyReady(std::size_t i, const std::function<bool(double)>& cancelled)
{
    Stretch& s = ready_[i];
    if (s.simplified)
        return true;
    std::vector<Pointf> kept;
    if (!KeepSplitPoints(s.points, tolerance_, kept, cancelled))
        return false;
    if (s.continues && !kept.empty())
        kept.erase(kept.begin());
    s.kept = std::move(kept);
    std::vector<Pointf>().swap(s.points);
    s.simplified = true;
    return true;
}

void PathSimplifier::TakeSimplified(std::vector<Pointf>& out)
{
    std::size_t taken = 0;
    while (taken < ready_.size() && ready_[taken].simplified) {
        out.insert(out.end(), ready_[taken].kept.begin(), ready_[taken].kept.end());
        ++taken;
    }
    ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(taken));
}

bool PathSimplifier::Flush(std::vector<Pointf>& out, const std::function<bool(double)>& cancelled)
{
    End();
    std::size_t total = 0;
    for (const Stretch& s : ready_)
        total += s.points.size();
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stopped{false};
    const auto simplify = [&](std::size_t i) {
        const double size = static_cast<double>(ready_[i].points.size());
        const bool simplified = SimplifyReady(i, [&](double part) {
            return cancelled((static_cast<double>(done.load(std::memory_order_relaxed)) + part * size) /
                             static_cast<double>(std::max<std::size_t>(total, 1)));
        });
        done.fetch_add(static_cast<std::size_t>(size), std::memory_order_relaxed);
        if (!simplified)
            stopped = true;
    };
    if (ready_.size() == 1) {
        simplify(0);
    } else {
        ThreadPool pool;
        pool.ParallelFor(
            static_cast<int>(ready_.size()),
            [&](int begin, int end) {
                for (int i = begin; i < end && !stopped; ++i)
                    simplify(static_cast<std::size_t>(i));
            },
            1);
    }
    if (stopped) {
        ready_.clear();
        return false;
    }
    TakeSimplified(out);
    return true;
}

} // namespace bv
