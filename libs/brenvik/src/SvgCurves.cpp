#include "brenvik/SvgCurves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The tolerance a cubic is cut to: the one asked, or for a curve larger than
// any part the share of its control points' extent.
double CubicTolerance(const double* p, double tolerance)
{
    double low[2] = {p[0], p[1]}, high[2] = {p[0], p[1]};
    for (int i = 1; i < 4; ++i)
        for (int c = 0; c < 2; ++c) {
            low[c] = std::min(low[c], p[i * 2 + c]);
            high[c] = std::max(high[c], p[i * 2 + c]);
        }
    return std::max(tolerance, kCurveExtentTolerance * std::hypot(high[0] - low[0], high[1] - low[1]));
}

// The curve's second derivative is 6 times a blend of its control points'
// second differences, along the parameter from the first to the second: its
// length at t, and the most it has over any stretch, is at the stretch's ends.
struct Bend {
    double first[2], second[2];

    explicit Bend(const double* p)
        : first{6 * (p[0] - 2 * p[2] + p[4]), 6 * (p[1] - 2 * p[3] + p[5])},
          second{6 * (p[2] - 2 * p[4] + p[6]), 6 * (p[3] - 2 * p[5] + p[7])}
    {
    }
    double At(double t) const
    {
        return std::hypot(first[0] + (second[0] - first[0]) * t, first[1] + (second[1] - first[1]) * t);
    }
};

// Walks the parameter in steps over which a chord strays from the curve by at
// most h^2 / 8 of the largest second derivative on the step: the next step is
// as long as that allows at its start, then shortened to what it allows at
// the end of that first guess (the largest on a stretch lies at an end). Each
// half is walked from its end of the curve to the middle, so a curve drawn the
// other way round has the same vertices, and one outline drawn twice in two
// directions is cut alike.
template <typename Visit>
void WalkCubic(const double* p, double tolerance, Visit visit)
{
    const double within = CubicTolerance(p, tolerance);
    const Bend bend(p);
    const double most = std::max(bend.At(0), bend.At(1));
    // No step is shorter than the one for the largest bend over the whole
    // curve, so the count never passes the uniform one (Wang's bound).
    const double shortest = std::sqrt(8 * within / most);
    if (!(shortest < 1)) {  // a straight or tiny curve, or numbers that are not finite
        visit(1.0);
        return;
    }
    const auto step = [&](double bendAt) { return bendAt > 0 ? std::sqrt(8 * within / bendAt) : 1.0; };
    // The parameters from an end (0 or 1) to the middle, the middle last.
    const auto half = [&](double from, double toward, std::vector<double>& out) {
        double t = from;
        while (t != 0.5 && out.size() < kMostChordsPerCurve / 2) {
            const double guess = std::max(shortest, step(bend.At(t)));
            const double ahead = std::clamp(t + toward * guess, 0.0, 1.0);
            const double h = std::max(shortest, std::min(guess, step(std::max(bend.At(t), bend.At(ahead)))));
            t = toward * (0.5 - t) <= h ? 0.5 : t + toward * h;
            out.push_back(t);
        }
    };
    std::vector<double> first, second;
    half(0.0, 1.0, first);
    half(1.0, -1.0, second);
    for (const double t : first)
        visit(t);
    // The second half from the middle on: its own walk's points in reverse,
    // the middle (already visited) left out, the end added.
    for (std::size_t i = second.size(); i-- > 1;)
        visit(second[i - 1]);
    visit(1.0);
}

}  // namespace

std::size_t CubicChordCount(const double* p, double tolerance)
{
    std::size_t chords = 0;
    WalkCubic(p, tolerance, [&](double) { ++chords; });
    return chords;
}

std::size_t AppendCubicChords(CPolyline& out, const double* p, double tolerance)
{
    std::size_t chords = 0;
    WalkCubic(p, tolerance, [&](double t) {
        ++chords;
        if (t >= 1) {
            // The curve ends on its last control point exactly.
            out.Add(p[6], p[7], 0.0);
            return;
        }
        const double s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        out.Add(b0 * p[0] + b1 * p[2] + b2 * p[4] + b3 * p[6], b0 * p[1] + b1 * p[3] + b2 * p[5] + b3 * p[7], 0.0);
    });
    return chords;
}

double CubicChordStray(const double* p, double tolerance)
{
    const double within = CubicTolerance(p, tolerance);
    const Bend bend(p);
    // One chord over the whole curve strays by at most an eighth of its largest bend.
    const double whole = std::max(bend.At(0), bend.At(1)) / 8;
    return whole < within ? whole : within;
}
