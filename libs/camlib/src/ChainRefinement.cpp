#include "ChainRefinement.h"

namespace refine_detail {

ChainRefinement::ChainRefinement(const ListRefinement& refinement, long long samples)
    : refinement_(refinement), samples_(samples), refine_(samples >= 4)
{
}

// Positions count from the chain's first sample (0); the anchors are the
// second position and every kAnchorSpacing-th after it.
void ChainRefinement::Place(Pos position)
{
    const long long p = nextPosition_++;
    if (p >= 1 && (p - 1) % kAnchorSpacing == 0)
        anchors_.push_back(position);
}

void ChainRefinement::Append(ProjectedPoint* sample, PointHeap& heap)
{
    list_.push_back(sample);
    ++appended_;
    if (!refine_)
        return;
    if (appended_ == 1) {
        nextPosition_ = 1;
        return;
    }
    // The sample before this one keeps its position now: only the end
    // splits insert before the last sample.
    if (lastUnplaced_)
        Place(Prev(Prev(list_.end())));
    if (appended_ == 2) {
        ListRefiner r = refinement_.For(list_, heap);
        for (int k = 0; k < kEndSplits; ++k)
            r.SplitSegment(list_.begin(), Next(list_.begin()));
        for (Pos it = Next(list_.begin()); it != Prev(list_.end()); ++it)
            Place(it);
    }
    lastUnplaced_ = true;
    if (Complete()) {
        EndSplits(heap);
        Finish();
    }
}

void ChainRefinement::EndSplits(PointHeap& heap)
{
    const Pos beforeLast = Prev(Prev(list_.end()));
    ListRefiner r = refinement_.For(list_, heap);
    for (int k = 0; k < kEndSplits; ++k)
        r.SplitSegment(Prev(Prev(list_.end())), Prev(list_.end()));
    for (Pos it = Next(beforeLast); it != list_.end(); ++it)
        Place(it);
    lastUnplaced_ = false;
}

// The last position is an anchor as well.
void ChainRefinement::Finish()
{
    const long long last = nextPosition_ - 1;
    if (!((last - 1) % kAnchorSpacing == 0))
        anchors_.push_back(Prev(list_.end()));
    finished_ = true;
}

void ChainRefinement::MoveTo(PointHeap& heap)
{
    for (Pos it = list_.begin(); it != list_.end(); ++it)
        *it = heap.MakeCopy(**it);
}

int ChainRefinement::CornerRangesReady() const
{
    return static_cast<int>(std::max(0LL, AnchorCount() - 1 - cornerRangesDone_));
}

void ChainRefinement::RefineCornerRange(int k, PointHeap& heap, const std::shared_ptr<bv::progress>& progress)
{
    const long long j = cornerRangesDone_ + k;
    ListRefiner job = refinement_.For(list_, heap);
    job.RefineRange(Anchor(j), Anchor(j + 1), progress);
}

void ChainRefinement::CopyBeside(Pos at)
{
    ChordAnchor c;
    c.at = at;
    if (at != list_.begin()) {
        c.before = **Prev(at);
        c.hasBefore = true;
    }
    if (Next(at) != list_.end()) {
        c.after = **Next(at);
        c.hasAfter = true;
    }
    chords_.push_back(c);
}

// An anchor's corner waits for the ranges either side of it; its neighbours
// are then final as far as every corner goes, and are copied for the chords.
void ChainRefinement::RefineAnchorCorners(PointHeap& heap)
{
    ListRefiner r = refinement_.For(list_, heap);
    while (anchorCornersDone_ < cornerRangesDone_) {
        const Pos a = Anchor(anchorCornersDone_);
        r.RefineCorner(Prev(a), a, Next(a));
        if (anchorCornersDone_ == 0)
            CopyBeside(list_.begin());
        CopyBeside(a);
        ++anchorCornersDone_;
    }
    // The last anchor has no corner of its own.
    const long long last = AnchorCount() - 1;
    if (finished_ && last >= 0 && anchorCornersDone_ == last && ChordCount() == last + 1)
        CopyBeside(Anchor(last));
}

int ChainRefinement::ChordRangesReady() const
{
    return static_cast<int>(std::max(0LL, ChordCount() - 1 - chordRangesDone_));
}

void ChainRefinement::CheckChordRange(int k, PointHeap& heap, const std::shared_ptr<bv::progress>& progress)
{
    const long long g = chordRangesDone_ + k;
    const ChordAnchor& from = Chord(g);
    const ChordAnchor& to = Chord(g + 1);
    ListRefiner job = refinement_.For(list_, heap);
    job.CheckChords(from.at, to.at, from.hasBefore ? &from.before : nullptr, to.hasAfter ? &to.after : nullptr,
                    progress);
}

// Points before the first chord anchor whose chords are not all looked at.
Pos ChainRefinement::FinishedEnd()
{
    if (!refine_)
        return list_.end();
    const bool allDone = finished_ && ChordCount() == AnchorCount() + 1 && chordRangesDone_ == ChordCount() - 1;
    if (allDone)
        return list_.end();
    if (ChordCount() > chordRangesDone_)
        return Chord(chordRangesDone_).at;
    return list_.begin();
}

void ChainRefinement::DropPassedAnchors()
{
    if (list_.empty()) {
        anchorBase_ += static_cast<long long>(anchors_.size());
        anchors_.clear();
        chordBase_ += static_cast<long long>(chords_.size());
        chords_.clear();
        return;
    }
    while (!chords_.empty() && chordBase_ < chordRangesDone_) {
        chords_.pop_front();
        ++chordBase_;
    }
    // Corner anchor j is chord anchor j + 1.
    while (!anchors_.empty() && anchorBase_ + 1 < chordRangesDone_) {
        anchors_.pop_front();
        ++anchorBase_;
    }
}

} // namespace refine_detail
