#pragma once

// Signed sweep in radians from the direction (sx, sy) to the direction
// (ex, ey) about a centre: positive counter-clockwise, negative clockwise,
// in (0, 2 pi] or [-2 pi, 0). Equal directions give a full turn either way,
// as a controller cuts a G2 or G3 that ends where it starts.
double ArcSweep(double sx, double sy, double ex, double ey, bool counterClockwise);
