#pragma once
// A relief's height grid as a Delaunay mesh that uses only the grid points a
// height tolerance needs: starting from the four corners, the grid point
// farthest from the current surface goes in next, until every point is within
// the tolerance, the pass limit is met or the caller stops it. The surface is
// sampled at every grid point by drawing the triangles into a z-buffer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bv/DelaunaySubdivision.h"
#include "bv/Point.h"
#include "bv/ZData.h"

class bvReliefModel;

// One z-buffer cell: the surface height at its grid point as last drawn, and
// whether the grid point is (or was tried as) a vertex.
struct image_pixel {
    float z = 0.0f;
    bool inserted = false;
};

using ReliefZBuffer = CZData<image_pixel>;

// The columns first..last (inclusive) of one row that a span wrote.
struct ReliefCellSpan {
    int row;
    int first;
    int last;
};

// How the farthest grid point is found each pass. Both give the same insertions;
// the plain scan reads every cell every pass and stays as the reference.
enum class ReliefScan { MaximumTree, Plain };

struct ReliefTriangulation {
    std::unique_ptr<DelaunaySubdivision> triangulation;
    bool stopped = false;
    // The largest error above the tolerance of the last scan: -1 when no scan
    // ran, 0 when the last scan found every point within the tolerance.
    double largestError = -1.0;
    std::int64_t passes = 0;
    // The cells chosen by the scans, in order, as column + row * width.
    std::vector<std::int64_t> chosen;
};

// Asked before every pass; also while the lists of a relief of more than
// half a million cells are made, and within a pass once per quarter million
// cells it draws (never within a pass of a smaller relief). True ends the
// refinement.
using ReliefStopQuery = std::function<bool()>;
// Called before pass 0, 100, 200 ... with the triangulation as it stands.
using ReliefPreview = std::function<void(DelaunaySubdivision&)>;

// Told after every scan the largest error above the tolerance it found, 0
// when there was none: how far the refinement has come.
using ReliefScanned = std::function<void(double largestError)>;

ReliefTriangulation TriangulateRelief(const bvReliefModel& relief, double tolerance, const ReliefStopQuery& stop,
                                      const ReliefPreview& preview, ReliefScan scan = ReliefScan::MaximumTree,
                                      const ReliefScanned& scanned = {});

// The share of a refinement done when its scans have brought the largest
// error from `first` (that of the first scan) to `largest`, on a scale that
// gives each halving of the error the same part of the way down to the
// tolerance; 1 once within it.
double RefinedShare(double first, double largest, double tolerance);

// The smallest k + 0.5 not below v, and the largest k + 0.5 strictly below v.
float PixelCentreAtOrAbove(float v);
float PixelCentreBelow(float v);

// Writes `member` of every cell whose centre lies in the triangle (vertices in
// pixel coordinates): rows and columns are half-open at the bottom and right,
// so a centre on a shared edge belongs to exactly one triangle. The written
// columns are appended to `written` when given.
void RasterizeTriangle(const Point& a, const Point& b, const Point& c, ReliefZBuffer& buffer,
                       float image_pixel::*member, std::vector<ReliefCellSpan>* written = nullptr);
void RasterizeSpan(int width, int height, int row, float xl, float zl, float xr, float zr, ReliefZBuffer& buffer,
                   float image_pixel::*member, std::vector<ReliefCellSpan>* written = nullptr);
