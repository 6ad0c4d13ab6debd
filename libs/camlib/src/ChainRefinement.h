#pragma once
// The refinement of one raster chain with its samples arriving a band at a
// time, giving exactly the points RefinePointList gives the whole chain: the
// same end splits, anchors at the same positions, and each corner and chord
// looked at with the same neighbours. Work between two anchors waits only for
// those anchors; points are handed on as soon as nothing can insert before
// them, so a chain holds about two hundred of its points between bands,
// however long it is. Internal to the library.

#include <cstddef>
#include <deque>
#include <memory>

#include "ListRefiner.h"

namespace bv {
class progress;
}

namespace refine_detail {

class ChainRefinement {
public:
    // samples: how many the chain will have; fewer than 4 are not refined.
    ChainRefinement(const ListRefinement& refinement, long long samples);

    // A dropped sample, in chain order, allocated from heap (the band's).
    void Append(ProjectedPoint* sample, PointHeap& heap);
    bool Complete() const { return appended_ == samples_; }
    // Every point of the chain handed on.
    bool Through() const { return Complete() && list_.empty(); }
    // Points held now.
    int Held() const { return list_.size(); }
    // Puts every point still held on heap (a new band's) so that the last
    // band's heap can go.
    void MoveTo(PointHeap& heap);

    // The three steps of a band, each after the one before for every chain
    // of the band. The ranges of the first and third steps are independent
    // of each other and of every other chain's: they are the parallel work.
    int CornerRangesReady() const;
    void RefineCornerRange(int k, PointHeap& heap, const std::shared_ptr<bv::progress>& progress);
    void TakeCornerRanges() { cornerRangesDone_ += CornerRangesReady(); }
    // The corners at the anchors whose ranges are refined, in order.
    void RefineAnchorCorners(PointHeap& heap);
    int ChordRangesReady() const;
    void CheckChordRange(int k, PointHeap& heap, const std::shared_ptr<bv::progress>& progress);
    void TakeChordRanges() { chordRangesDone_ += ChordRangesReady(); }

    // Hands on, in order, every point nothing can insert before any more;
    // take(ProjectedPoint&) sees each before its record goes.
    template <class Take>
    void TakeFinished(Take&& take)
    {
        const Pos stop = FinishedEnd();
        for (Pos it = list_.begin(); it != stop;) {
            take(**it);
            it = list_.erase(it);
        }
        DropPassedAnchors();
    }

private:
    struct ChordAnchor {
        Pos at;
        ProjectedPoint before, after;
        bool hasBefore = false, hasAfter = false;
    };

    void Place(Pos position);
    void EndSplits(PointHeap& heap);
    void Finish();
    void CopyBeside(Pos at);
    Pos FinishedEnd();
    void DropPassedAnchors();
    Pos Anchor(long long j) const { return anchors_[static_cast<std::size_t>(j - anchorBase_)]; }
    const ChordAnchor& Chord(long long k) const { return chords_[static_cast<std::size_t>(k - chordBase_)]; }
    long long AnchorCount() const { return anchorBase_ + static_cast<long long>(anchors_.size()); }
    long long ChordCount() const { return chordBase_ + static_cast<long long>(chords_.size()); }

    const ListRefinement& refinement_;
    long long samples_;
    long long appended_ = 0;
    bool refine_;
    ProjectedPointList list_;
    // The last sample, whose position the end splits may still move.
    bool lastUnplaced_ = false;
    long long nextPosition_ = 0;
    // Corner anchors (every kAnchorSpacing-th position from the second and
    // the last) and chord anchors (the first point, then the corner anchors,
    // each with copies of its neighbours once its corner is refined), from
    // the first still needed.
    std::deque<Pos> anchors_;
    long long anchorBase_ = 0;
    std::deque<ChordAnchor> chords_;
    long long chordBase_ = 0;
    long long cornerRangesDone_ = 0;
    long long anchorCornersDone_ = 0;
    long long chordRangesDone_ = 0;
    bool finished_ = false;
};

} // namespace refine_detail
