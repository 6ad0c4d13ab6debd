#include "bv/PathSimplifier.h"

#include <optional>

#include "CollinearRuns.h"
#include "PolylineShared.h"
#include "SimplifyOnWorkers.h"

namespace bv {

using namespace polyline_detail;

namespace {

// The store's blocks: the first of kFirstBlockPoints, each next one twice as
// large up to kBlockPoints, then all of kBlockPoints. Blocks are added as the
// path grows, so it never needs room for twice its points, as a growing
// vector does, and a short path holds little more than its points.
constexpr std::size_t kFirstBlockBits = 6;
constexpr std::size_t kFirstBlockPoints = std::size_t(1) << kFirstBlockBits;
constexpr std::size_t kBlockBits = 16;
constexpr std::size_t kBlockPoints = std::size_t(1) << kBlockBits;
constexpr std::size_t kGrowingBlocks = kBlockBits - kFirstBlockBits;
// Points in the growing blocks together.
constexpr std::size_t kGrowingPoints = kFirstBlockPoints * ((std::size_t(1) << kGrowingBlocks) - 1);

// v > 0.
std::size_t BitWidth(std::size_t v)
{
    return static_cast<std::size_t>(64 - __builtin_clzll(static_cast<unsigned long long>(v)));
}

// The block point k lies in, and its place there.
void Locate(std::size_t k, std::size_t& block, std::size_t& offset)
{
    if (k < kGrowingPoints) {
        block = BitWidth((k >> kFirstBlockBits) + 1) - 1;
        offset = k - kFirstBlockPoints * ((std::size_t(1) << block) - 1);
        return;
    }
    block = kGrowingBlocks + ((k - kGrowingPoints) >> kBlockBits);
    offset = (k - kGrowingPoints) & (kBlockPoints - 1);
}

std::size_t BlockSize(std::size_t block)
{
    return block < kGrowingBlocks ? kFirstBlockPoints << block : kBlockPoints;
}

struct Identity {
    const Point& operator()(const Point& p) const { return p; }
};

} // namespace

struct PathSimplifier::Held {
    std::vector<std::unique_ptr<Pointf[]>> blocks;
    std::size_t count = 0;
    std::optional<CollinearRunFilter<Point, Identity>> thinning;

    std::size_t bytes = 0;

    Pointf& At(std::size_t k)
    {
        std::size_t block = 0, offset = 0;
        Locate(k, block, offset);
        return blocks[block][offset];
    }

    void Push(const Pointf& p)
    {
        std::size_t block = 0, offset = 0;
        Locate(count, block, offset);
        if (offset == 0) {
            blocks.push_back(std::make_unique<Pointf[]>(BlockSize(block)));
            bytes += BlockSize(block) * sizeof(Pointf);
        }
        blocks[block][offset] = p;
        ++count;
    }

    // The exact repeat of the point before it, which the simplification drops.
    bool Repeats(const Pointf& p) { return count > 0 && At(count - 1).IsIdentical(p); }

    void Clear()
    {
        blocks.clear();
        count = 0;
        bytes = 0;
        thinning.reset();
    }
};

PathSimplifier::PathSimplifier(double tolerance, std::size_t pieceSize)
    : tolerance_(tolerance), pieceSize_(pieceSize), held_(std::make_unique<Held>())
{
}

PathSimplifier::~PathSimplifier() = default;
PathSimplifier::PathSimplifier(PathSimplifier&&) noexcept = default;
PathSimplifier& PathSimplifier::operator=(PathSimplifier&&) noexcept = default;

bool PathSimplifier::PieceFull() const { return pieceSize_ > 0 && received_ >= pieceSize_; }

std::size_t PathSimplifier::HeldBytes() const { return held_->bytes; }

// Once thinning, what survives it goes on without its exact repeats.
void PathSimplifier::Store(const Point& p)
{
    const Pointf f(p);
    if (!held_->Repeats(f))
        held_->Push(f);
}

// A piece that passes the pre-pass's size is thinned from its first point:
// the points held so far go through the filter again.
void PathSimplifier::StartThinning()
{
    Held raw = std::move(*held_);
    held_->Clear();
    held_->thinning.emplace(tolerance_ / 2.0, Identity());
    for (std::size_t k = 0; k < raw.count; ++k)
        held_->thinning->Add(Point(raw.At(k)), [this](const Point& q) { Store(q); });
}

void PathSimplifier::Add(const Pointf& p)
{
    ++received_;
    if (received_ == kPrePassThreshold + 1)
        StartThinning();
    if (held_->thinning)
        held_->thinning->Add(Point(p), [this](const Point& q) { Store(q); });
    else
        held_->Push(p);
}

bool PathSimplifier::Flush(std::vector<Pointf>& out, const std::function<bool()>& cancelled)
{
    Held& h = *held_;
    if (received_ >= 3) {
        if (h.thinning) {
            h.thinning->Finish([this](const Point& q) { Store(q); });
        } else {
            // Unthinned: the exact repeats go in place.
            std::size_t kept = 0;
            for (std::size_t k = 0; k < h.count; ++k)
                if (kept == 0 || !h.At(kept - 1).IsIdentical(h.At(k)))
                    h.At(kept++) = h.At(k);
            h.count = kept;
        }
        std::vector<char> removed;
        const auto at = [&h](std::size_t k) { return Point(h.At(k)); };
        const auto measure = ChordDistanceOf(at);
        const bool marked = h.count > kSharedScanPoints
                                ? MarkSimplifyRemovalsOnWorkers(h.count, tolerance_, removed, measure, cancelled)
                                : MarkSimplifyRemovals(h.count, tolerance_, removed, measure, cancelled);
        if (!marked)
            return false;
        std::size_t kept = 0;
        for (const char r : removed)
            kept += r ? 0 : 1;
        out.reserve(out.size() + kept);
        for (std::size_t k = 0; k < h.count; ++k) {
            if (!removed[k])
                out.push_back(h.At(k));
            // Each block goes once passed, so the points kept and those held
            // are not both held whole.
            std::size_t block = 0, offset = 0;
            Locate(k, block, offset);
            if (offset + 1 == BlockSize(block))
                h.blocks[block].reset();
        }
    } else {
        for (std::size_t k = 0; k < h.count; ++k)
            out.push_back(h.At(k));
    }
    h.Clear();
    received_ = 0;
    return true;
}

} // namespace bv
