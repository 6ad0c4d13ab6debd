#pragma once
// What the STEP import costs, in one place with the measurements the figures
// come from. The import estimates a file's cost from these before each costly
// phase and asks bv::RequireMemory whether this computer holds it.
//
// Measured with bench_step_mesh_costs (meshing, per kind of surface: the
// table below) and bench_step_import (reading, whole imports), both in
// libs/stepimport/bench/programs, on OpenCASCADE 7.6 with the import's mesh
// settings (deflection 0.0025 mm, angle 0.5, Delabella, not in parallel,
// flat faces of any kind without the mesher's surface check). The estimates
// of the slab and panel rows of 7 x 7 spans are those of the costs below; the
// other rows' were measured before the costs were raised to make the
// estimate a bound (spheres, tori, cones and cylinders by about 5 %, free-form
// surfaces by 9 % and by the unevenness of their parameters).
//
// Triangles the mesher made, and the estimate over them; bytes per triangle
// at the meshing's peak (resident), kept by the triangulation, and kept by
// the converted object:
//
//   solid (mostly one kind)       triangles  est.   meshing  triang.  object
//   box 100 x 100 x 10 (planes)          12  2.00x    ~1 MB     1748     300
//   cylinder r 50, h 100               1776  1.00x    ~3 MB       70      82
//   cylinder r 1.5, h 10                304  1.03x    ~1 MB      100     129
//   plate 300 mm, 2,000 holes of 3   624012  1.00x      140       69     116
//   cone r 50, h 100                  70819  0.96x      565       33      89
//   cone r 50 to 20, h 30             27908  0.98x      537       34      58
//   sphere r 25                      100646  0.97x      529       32      63
//   sphere r 100                     402904  0.98x      574       32      63
//   sphere r 250                    1006502  0.98x      796       32      50
//   torus R 100, r 20                387218  1.00x      571       32      65
//   filleted block 1200 x 600 x 100   42804  0.92x      117       35      75
//   B-spline ball r 10                55398  1.27x     1031       32      57
//   B-spline ball r 25               239556  0.74x     2376       32      53
//   B-spline ball r 40               212584  1.34x     2099       32      59
//   B-spline tube r 50, h 100          1872  0.95x    ~2 MB       69      79
//   B-spline panel 500 mm            269640  0.93x     1408       32      94
//   B-spline panel 1 m               491904  1.02x     1239       32      51
//   flat B-spline slab, 7 x 7 spans       48  4.58x    ~1 MB      358     138
//   B-spline panel 200 mm, 7 x 7     152520  2.85x      999       32      83
//   B-spline panel 400 mm, 7 x 7     309530  2.82x      604       32      81
//   Bezier slab 200 mm               234894  0.87x      624       32      54
//   offset B-spline slab 200 mm      133716  0.98x      630       33      94
//   vase of revolution r 40          268764  1.03x     1264       32      94
//   spline prism r 50, h 40          297368  0.98x     2802       32      85
//   spline prism r 100, h 40         296334  0.99x     2567       33      85
//   500 boxes (planes)                 6000  2.00x      171      752     326
//
// Conversion into the object peaks at no more than 50 bytes a triangle above
// what the object keeps. Reading (with transfer and healing): a plate with
// 2,000 holes, 8.5 MB of text, took 88 MB; an assembly of 5,000 boxes,
// 92 MB, took 873 MB.

#include <GeomAbs_SurfaceType.hxx>

// Memory per byte of the file while it is read, transferred and healed.
constexpr double kStepReadingBytesPerFileByte = 11;

// The mesher puts this many more nodes on a curved edge than chords of the
// deflection's sag need (a circle of 50 mm: 445 nodes for 315 chords).
constexpr double kStepEdgeNodesPerStep = 1.41;

// The estimate's triangles are never fewer than the mesher's, and at most
// this factor more, for every solid above but the smallest (whose few
// triangles are all on their edges): a B-spline sheet whose parameters run
// unevenly is refined where they bunch up, and the estimate takes the
// densest grid for the whole sheet. Only a count past the cap by more than
// this is refused before meshing.
constexpr double kStepTrianglesEstimateFactor = 3.5;

// How a kind of surface is meshed, and what meshing it costs.
struct StepSurfaceCost {
    // Triangles per node on the face's boundary: planes and cylinders are
    // only their boundary's nodes joined up, in strips.
    double perBoundaryNode = 1;
    // Triangles per equal-sided triangle of the edge the surface's sharpest
    // bend allows where it lies: an extrusion is refined evenly all over.
    double perEqualSided = 0;
    // Triangles per inner cell of a grid over the surface's parameters, each
    // way as fine as the surface bends that way: spheres, tori and free-form
    // surfaces are refined where they bend, not along a straight run.
    double perInnerCell = 0;
    // Triangles per equal-sided triangle of the edge a cone's widest circle
    // allows: its mesh is as fine everywhere as around that circle.
    double perConeTriangle = 0;
    // Bytes per triangle at the meshing's peak: a constant, and a share that
    // grows with the face's triangles (the mesher refines a curved face in
    // rounds and keeps each round until the face is done: a spline prism of
    // 40 mm took 2.8 KB a triangle, one of 80 mm 5.1 KB).
    double meshingBytes = 0;
    double meshingBytesPerTriangleSquared = 0;
    // Bytes per triangle the face's triangulation keeps until the import ends.
    double triangulationBytes = 0;
};

inline StepSurfaceCost StepSurfaceCostOf(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder: return {1.05, 0, 0, 0, 150, 0, 72};
    case GeomAbs_Cone: return {1, 0, 0, 1.95, 600, 0.0003, 34};
    case GeomAbs_Sphere: return {1, 0, 6.6, 0, 600, 0.0003, 34};
    case GeomAbs_Torus: return {1, 0, 6.0, 0, 600, 0.0003, 34};
    case GeomAbs_SurfaceOfExtrusion: return {1, 4.0, 0, 0, 1400, 0.0095, 34};
    default: return {1, 0, 12.5, 0, 2500, 0, 34};
    }
}

// What a face's triangulation keeps whatever its size.
constexpr double kStepTriangulationBytesPerFace = 1500;
// The most meshing one small solid takes at its peak.
constexpr double kStepMeshingBytesPerSolid = 4 << 20;
// What an object keeps per triangle (a triangle of 48 bytes, its share of the
// welded mesh and of the edge polylines) and whatever its size.
constexpr double kStepObjectBytesPerTriangle = 120;
constexpr double kStepObjectBytesPerSolid = 4096;
