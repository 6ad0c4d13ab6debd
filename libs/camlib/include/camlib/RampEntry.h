#pragma once
// Gradual entries into the material ahead of a clearing path: a ramp that descends
// along the path itself at a fixed angle, and a helix that descends around a
// centre. Both only compute polylines with heights; the caller turns them into
// moves, or plunges when no entry results.
//
// Angles are degrees, converted with pi taken as 3.14159; lengths are program units.

#include "bv/Polyline.h"

class RampEntry {
public:
    double angle = 3.0;        // descent angle; raised to 0.25 when smaller, 90 or more: no ramp
    double legLength = 25.0;   // nominal leg of a back-and-forth ramp on a closed path
    bool backAndForth = false; // ramp out and back over the path's start instead of along it
    CPolyline path;            // on a closed path without back-and-forth, restarted where the ramp ends
    CPolyline ramp;            // the descending entry; empty when the caller should plunge
    CPolyline rest;            // the path to cut after the ramp, nowhere below the target

    explicit RampEntry(const CPolyline& path);

    // Fills ramp and rest for an entry from height top down to target. False only
    // when the path has fewer than 2 points. A path without XY length, or one so
    // short that the ramp would need more than kMaxRampPoints points, gets no ramp.
    bool Compute(double top, double target);

    static constexpr double kMaxRampPoints = 1e6;
};

// The closed polyline restarted at an XY distance along it; unchanged when it has
// fewer than 2 points or the distance is not below its length.
CPolyline RotateClosedPolyline(const CPolyline& polyline, double distance);

// A helix of the given diameter around centre, from height top down to the centre's
// height, ending with the straight move from the circle to the centre. It climbs
// tan(angle) per unit of XY travel when read backwards, and turns counter-clockwise
// when ccw is set. Empty when top is not above the centre, when the diameter is
// 0.075 or less (the turn step is not defined there), when an input is not finite,
// or when it would need more than kMaxHelixPoints points: the caller then plunges.
void MakeHelix(CPolyline& helix, const Point& centre, double top, double diameter, double angle, bool ccw);

inline constexpr double kMaxHelixPoints = 1e6;
