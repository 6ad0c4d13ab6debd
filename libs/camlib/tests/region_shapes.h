/*
 * Builds closed rectangles at z 0 from two opposite corners; the other two forms convert
 * RectOutline's result.
 */
#pragma once
// Outlines for the region tests, counter-clockwise unless reversed by the caller.

#include "bv/Polyline.h"
#include "bv/Polyline2d.h"

inline CPolyline RectOutline(double x0, double y0, double x1, double y1)
{
    CPolyline p;
    // Counter-clockwise only while x0 < x1 and y0 < y1; the repeated first corner closes the
    // outline.
    p.AddPoint(x0, y0, 0).AddPoint(x1, y0, 0).AddPoint(x1, y1, 0).AddPoint(x0, y1, 0).AddPoint(x0, y0, 0);
    return p;
}

inline CPolyline2d RectOutline2d(double x0, double y0, double x1, double y1)
{
    return CPolyline2d(RectOutline(x0, y0, x1, y1));
}

inline CPolylinef RectOutlinef(double x0, double y0, double x1, double y1)
{
    return CPolylinef(RectOutline(x0, y0, x1, y1));
}
