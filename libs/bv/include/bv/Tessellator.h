#pragma once
// The process-wide wrapper over GLU's polygon tessellator: closed outlines that
// together make one polygon are filled with separate triangles under a winding
// rule. It needs no GL context. Not re-entrant: one polygon at a time, from one
// thread.
#include "bv/Point.h"
#include "bv/PointTriangle.h"

#include <memory>
#include <vector>

class CPolyline;
class CPolylinef;

// The winding rules, equal to GLU_TESS_WINDING_ODD .. GLU_TESS_WINDING_ABS_GEQ_TWO.
constexpr int BV_TESS_WINDING_ODD = 100130;
constexpr int BV_TESS_WINDING_NONZERO = 100131;
constexpr int BV_TESS_WINDING_POSITIVE = 100132;
constexpr int BV_TESS_WINDING_NEGATIVE = 100133;
constexpr int BV_TESS_WINDING_ABS_GEQ_TWO = 100134;

class Tessellator {
public:
    // The wrapper, made (and its GLU object created) on first use.
    static Tessellator& Get();

    void Init();
    void SetWindingRule(int rule);
    // Gives GLU the points of the polygons that follow turned so that its
    // sweep line runs along the unit direction (dx, dy); (0, 1) gives them as
    // they are. The triangles keep the points as given, and the points GLU
    // makes of its own are turned back.
    void SetSweepDirection(double dx, double dy);
    void BeginPolygon();
    void AddContour(CPolyline outline);
    void AddContour(CPolylinef outline);
    // Adds points already prepared by PrepareContour.
    void AddContourPoints(const std::vector<Point>& points);
    // Runs the tessellation; the vertex records of the polygon are freed.
    void EndPolygon();
    // Deletes the GLU object; nothing may follow.
    void Release();

    // The points of an outline as they reach GLU: simplified at 1e-4, and
    // without a last point that repeats the first. Empty when fewer than
    // three points remain after the simplification.
    static std::vector<Point> PrepareContour(CPolyline outline);
    static std::vector<Point> PrepareContour(CPolylinef outline);

    // Output: one entry per triangle GLU emitted, in emission order. It is kept
    // across polygons until the caller empties it.
    std::vector<PointTriangle> triangles;
    // For each triangle of the polygon being made or last ended, in order:
    // bit k is set where its edge from vertex k to the next lies on the
    // boundary of the filled region.
    std::vector<unsigned char> polygonBoundary;

    std::size_t VertexBlockCount() const { return vertexBlocks.size(); }
    // The vertices GLU made of its own (where edges cross or points merge)
    // in the polygon being made or last ended.
    std::size_t CombinedCount() const { return combined; }
    // The first error GLU reported for that polygon (a GLU error code), or 0.
    // Its triangles are then not to be trusted.
    unsigned int PolygonError() const { return polygonError; }
    // Whether that error was GLU's running out of memory.
    bool PolygonOutOfMemory() const;
    std::size_t PendingVertexCount() const { return current.size(); }
    int Primitive() const { return primitive; }
    int EdgeFlag() const { return edgeFlag; }

    // GLU callbacks (the vertex data are vertex records of this wrapper).
    static void BeginCallback(unsigned int type);
    static void EdgeFlagCallback(unsigned char flag);
    static void VertexCallback(void* vertexData);
    static void Combine(double coords[3], void* vertexData[4], float weight[4], void** outData);
    static void ErrorCallback(unsigned int error);

    struct VertexRecord {
        double xyz[3];
    };

private:
    Tessellator() = default;
    void AddVertex(const Point& p);

    std::vector<std::unique_ptr<VertexRecord>> vertexBlocks;
    double sweepDx = 0, sweepDy = 1;
    int edgeFlag = 0;
    int primitive = -1;
    std::size_t combined = 0;
    unsigned int polygonError = 0;
    std::vector<Point> current;
    std::vector<unsigned char> currentFlags;
};
