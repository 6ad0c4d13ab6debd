#pragma once
// Orientation and in-circle signs that are exact for any finite doubles: a
// quick floating-point answer when it is certain, exact arithmetic otherwise.
// Point sets on a grid are full of collinear and co-circular points, where a
// rounded answer can differ between two tests of the same four points.

// Positive when a, b, c turn counter-clockwise (x right, y up), negative when
// clockwise, zero when collinear.
double Orient2dSign(double ax, double ay, double bx, double by, double cx, double cy);

// Positive when d lies strictly inside the circle through a, b, c taken
// counter-clockwise, negative when strictly outside, zero on it. The sign is
// reversed for a clockwise a, b, c.
double InCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                    double dy);
