#pragma once
// How the net keeps its fibres small. Over flat ground a fibre's samples
// repeat one another: only the ends of such a run are kept, since every
// question the net answers (crossings, spans, bends, heights) reads the same
// from them. The columns take their samples from the rows, which are kept
// only as runs of equal samples until the columns are built.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "camlib/ProjectedPoint.h"

namespace bv {

// Whether two samples are the same but for their place along the fibre.
inline bool SameSample(const ProjectedPoint& a, const ProjectedPoint& b)
{
    return a.p.z == b.p.z && a.GetPackedWord() == b.GetPackedWord();
}

// Drops the grid samples inside every run of grid samples that are the same:
// the line between the run's two ends passes through each of them.
void CompactFibre(std::vector<ProjectedPoint>& fibre);

// Samples start, start + 1, ... of a row up to the next run's start are all
// at height z with the word `word`.
struct SampleRun {
    int start;
    float z;
    std::uint32_t word;
};

// The runs of a row's grid samples, in order.
std::vector<SampleRun> RowRuns(const std::vector<ProjectedPoint>& row);

// The run of a row holding sample k, for k that only grow.
class RunCursor {
public:
    void Seek(const std::vector<SampleRun>& runs, int k);
    const SampleRun& At(const std::vector<SampleRun>& runs, int k);

private:
    std::size_t at_ = 0;
};

// The order in which a build makes blocks of neighbouring fibres: block
// (k * stride) mod blocks comes k-th, for a stride near the golden section of
// the count and prime to it, so that the first blocks made lie spread over the
// whole part and what they hold tells what the rest will.
int SpreadStride(int blocks);

// What the fibres kept so far hold, and from it what the whole net will.
// Shared by the workers of a build.
class NetTally {
public:
    // samples: the grid samples of every fibre of the net.
    explicit NetTally(double samples) : samples_(samples) {}

    // A fibre of `samples` grid samples was kept, holding `bytes`.
    void Add(double bytes, double samples);
    // The bytes the fibres not yet made will take, at what those made so far
    // took per sample; 0 until enough of the net is made to tell.
    double Remaining() const;
    double Held() const { return held_.load(); }

private:
    const double samples_;
    std::atomic<double> held_{0.0};
    std::atomic<double> done_{0.0};
};

} // namespace bv
