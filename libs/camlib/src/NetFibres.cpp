/*
 * Cuts fibres and rows down to runs of equal samples, reads samples back from those runs, and
 * gives a build its block order and memory forecast. Seek places a cursor at a sample, and At then
 * walks it forward.
 */
#include "NetFibres.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bv {

void CompactFibre(std::vector<ProjectedPoint>& fibre)
{
    if (fibre.size() < 3)
        return;
    // The last point kept stands for every dropped one before k: they are
    // the same sample.
    std::size_t kept = 1;
    for (std::size_t k = 1; k + 1 < fibre.size(); ++k) {
        // Grid samples at heights 5 5 5 5 7 with equal words shrink to 5 5 7.
        if (fibre[k].IsGridSample() && SameSample(fibre[kept - 1], fibre[k]) && SameSample(fibre[k], fibre[k + 1]))
            continue;
        fibre[kept++] = fibre[k];
    }
    fibre[kept++] = fibre.back();
    fibre.resize(kept);
}

std::vector<SampleRun> RowRuns(const std::vector<ProjectedPoint>& row)
{
    std::vector<SampleRun> runs;
    for (std::size_t k = 0; k < row.size(); ++k)
        if (k == 0 || !SameSample(row[k - 1], row[k]))
            runs.push_back({static_cast<int>(k), row[k].p.z, row[k].GetPackedWord()});
    runs.shrink_to_fit();
    return runs;
}

void RunCursor::Seek(const std::vector<SampleRun>& runs, int k)
{
    const auto after = std::upper_bound(runs.begin(), runs.end(), k,
                                        [](int v, const SampleRun& r) { return v < r.start; });
    at_ = after == runs.begin() ? 0 : static_cast<std::size_t>(after - runs.begin() - 1);
}

const SampleRun& RunCursor::At(const std::vector<SampleRun>& runs, int k)
{
    // Runs must not be empty, and a smaller k needs Seek again, since this never steps back.
    while (at_ + 1 < runs.size() && runs[at_ + 1].start <= k)
        ++at_;
    return runs[at_];
}

int SpreadStride(int blocks)
{
    if (blocks < 3)
        return 1;
    int stride = static_cast<int>(std::lround(blocks * 0.6180339887498949));
    // Ten blocks start at 6, which shares the factor 2 with 10, so the stride becomes 7.
    while (std::gcd(stride, blocks) != 1)
        ++stride;
    return stride;
}

void NetTally::Add(double bytes, double samples)
{
    // Bytes go in before samples and Remaining reads them the other way round, so the samples it
    // counts have their bytes counted too.
    held_.fetch_add(bytes);
    done_.fetch_add(samples);
}

double NetTally::Remaining() const
{
    const double done = done_.load();
    // A few rows tell little about the rest of the part.
    if (!(done * 32.0 >= samples_) || !(done > 0.0))
        return 0.0;
    return held_.load() / done * std::max(samples_ - done, 0.0);
}

} // namespace bv
