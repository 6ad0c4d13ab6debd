#pragma once
// The curves of an SVG drawing as chords. The reader hands every curve over as
// a cubic Bezier (a quadratic raised to a cubic, an arc as cubics). A cubic is
// walked along its parameter in steps no longer than its second derivative
// allows at the tolerance (a chord strays from the curve by at most h^2/8 of
// the largest second derivative on its step, which lies at the step's ends):
// every vertex lies on the curve, and every point of the curve lies within the
// tolerance of the chord between the vertices either side of it, however the
// curve bends (an S whose middle lies on its chord, a cusp, a loop). No step
// is shorter than the uniform one for the curve's largest bend (Wang's
// bound): the count follows from the numbers alone, with no halving and no
// recursion.

#include <cstddef>

#include "bv/Polyline.h"

// A curve larger than any part (some 25 m in pixels at the reader's tolerance)
// is cut to this share of its control points' extent instead: its steps are
// those of a circle of some 10,000 chords, and no curve however large or bent
// asks for more chords than kMostChordsPerCurve.
inline constexpr double kCurveExtentTolerance = 1e-8;
inline constexpr std::size_t kMostChordsPerCurve = 1u << 14;

// How many chords the cubic (x, y pairs of its four control points) is cut
// into at `tolerance`, at most kMostChordsPerCurve (which finite numbers never
// reach); 1 for numbers that are not finite.
std::size_t CubicChordCount(const double* p, double tolerance);

// Appends the cubic's vertices after its start, the last its end exactly;
// returns how many (CubicChordCount's).
std::size_t AppendCubicChords(CPolyline& out, const double* p, double tolerance);

// The most a chord of the cubic, as AppendCubicChords cuts it, strays from
// the cubic: the tolerance it was cut to, or less for one that bends less
// over its whole length, down to none for a straight side.
double CubicChordStray(const double* p, double tolerance);
