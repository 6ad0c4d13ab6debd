#pragma once

// Signed sweep in radians from the direction (sx, sy) to the direction
// (ex, ey) about a centre: positive counter-clockwise, negative clockwise,
// in (0, 2 pi] or [-2 pi, 0). Equal directions give 0 one way and -2 pi the
// other; callers decide what a closed arc means to them.
double ArcSweep(double sx, double sy, double ex, double ey, bool counterClockwise);
