#include "bv/PathSimplifier.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "CollinearRuns.h"
#include "PackedPoints.h"
#include "PolylineShared.h"
#include "SimplifyOnWorkers.h"

namespace bv {

using namespace polyline_detail;

namespace {

struct Identity {
    const Point& operator()(const Point& p) const { return p; }
};

// Points output between the releases of the packed points already passed.
constexpr std::size_t kReleaseEvery = std::size_t(1) << 16;

// Marks what the splitting removes from the n points at(k) gives, and appends
// the rest to out, calling passed(k) as each point is done with. False once
// cancelled() says so.
template <class At, class Passed>
bool KeepSplitPoints(std::size_t n, double tolerance, At at, Passed passed, std::vector<Pointf>& out,
                     const std::function<bool(double)>& cancelled)
{
    std::vector<char> removed;
    const auto measure = ChordDistanceOf([&at](std::size_t k) { return Point(at(k)); });
    std::atomic<std::size_t> settled{0};
    const double of = static_cast<double>(std::max<std::size_t>(n, 3) - 2);
    const auto asked = [&] { return cancelled(static_cast<double>(settled.load(std::memory_order_relaxed)) / of); };
    const bool marked = n > kSharedScanPoints
                            ? MarkSimplifyRemovalsOnWorkers(n, tolerance, removed, measure, asked, &settled)
                            : MarkSimplifyRemovals(n, tolerance, removed, measure, asked, &settled);
    if (!marked)
        return false;
    std::size_t kept = 0;
    for (const char r : removed)
        kept += r ? 0 : 1;
    out.reserve(out.size() + kept);
    for (std::size_t k = 0; k < n; ++k) {
        if (!removed[k])
            out.push_back(at(k));
        passed(k);
    }
    return true;
}

} // namespace

// A piece of up to kPrePassThreshold points is held as it came, since its
// exact repeats go only when it is simplified; a longer one is thinned as it
// arrives, loses its repeats and is packed.
struct PathSimplifier::Held {
    std::vector<Pointf> raw;
    std::optional<CollinearRunFilter<Point, Identity>> thinning;
    PackedPoints packed;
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
    return held_->raw.capacity() * sizeof(Pointf) + held_->packed.Bytes();
}

// What survives the thinning goes on without its exact repeats.
void PathSimplifier::Store(const Point& p)
{
    const Pointf f(p);
    PackedPoints& packed = held_->packed;
    if (packed.Size() == 0 || !packed.Last().IsIdentical(f))
        packed.Push(f);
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

bool PathSimplifier::Flush(std::vector<Pointf>& out, const std::function<bool(double)>& cancelled)
{
    Held& h = *held_;
    bool done = true;
    if (h.thinning) {
        h.thinning->Finish([this](const Point& q) { Store(q); });
        PackedPoints& packed = h.packed;
        done = KeepSplitPoints(
            packed.Size(), tolerance_, [&packed](std::size_t k) { return packed.At(k); },
            [&packed](std::size_t k) {
                if (k % kReleaseEvery == 0)
                    packed.DropBefore(k);
            },
            out, cancelled);
    } else if (received_ >= 3) {
        // The exact repeats go in place.
        std::vector<Pointf>& raw = h.raw;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < raw.size(); ++k)
            if (kept == 0 || !raw[kept - 1].IsIdentical(raw[k]))
                raw[kept++] = raw[k];
        raw.resize(kept);
        done = KeepSplitPoints(
            raw.size(), tolerance_, [&raw](std::size_t k) { return raw[k]; }, [](std::size_t) {}, out, cancelled);
    } else {
        out.insert(out.end(), h.raw.begin(), h.raw.end());
    }
    held_ = std::make_unique<Held>();
    received_ = 0;
    return done;
}

} // namespace bv
