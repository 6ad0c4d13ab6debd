// What meshing a shape will cost, known before the mesher runs: every face's
// triangles from its area and the curvature of its surface, every edge's nodes
// from its length and curvature, whatever kind of surface or curve they are.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_CLProps.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

#include "StepImportOcc.h"

namespace {

// Samples of the curvature across a face (in each parameter direction) and
// along an edge.
constexpr int kFaceSamples = 12;
constexpr int kEdgeSamples = 16;
// The mesher lays a grid over the surface's parameters, each way as fine as
// the surface bends that way: a sphere gets 3.2 times the triangles of a grid
// of the longest edges the deflection allows, which the factor makes up.
// A cylinder or a fillet along a straight edge is only strips, as the grid
// finds. A cone's grid follows its widest circle all along, as fine across as
// around: equal-sided triangles of the edge its curvature allows, measured.
constexpr double kMesherGrid = 3.2;
constexpr double kConeDensity = 2.4;
// A free-form surface (B-spline, Bezier, revolution, extrusion, offset) is
// refined until every triangle's middle meets the deflection as well: on a
// B-spline sphere the mesher makes 2.4 times the triangles of the same
// sphere, and spends four times the memory on each.
constexpr double kFreeFormTriangles = 2.4;
constexpr double kFreeFormBytes = 2300;
constexpr double kAnalyticBytes = 700;

bool IsAnalytic(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus: return true;
    default: return false;
    }
}

// The longest mesh edge at the curvature: a chord sags by l^2 / 8r, and the
// angle between neighbouring normals stays below the angular deflection.
double EdgeLengthAt(double curvature, const StepMeshSettings& mesh)
{
    if (!(curvature > 1e-12))
        return std::numeric_limits<double>::infinity();
    const double radius = 1.0 / curvature;
    return std::min(std::sqrt(8 * radius * mesh.deflection), mesh.angle * radius);
}

// Steps per unit of length where the surface or curve bends this much.
double StepsPerLength(double curvature, const StepMeshSettings& mesh)
{
    const double edge = EdgeLengthAt(curvature, mesh);
    return std::isfinite(edge) ? 1.0 / edge : 0.0;
}

// The cells of the mesher's grid over the face: along each parameter, the
// mean over a grid of samples of the steps the bending that way needs. Only
// the share of the parameter box the face covers counts.
double GridCells(const TopoDS_Face& face, const BRepAdaptor_Surface& surface, double area,
                 const StepMeshSettings& mesh)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1))
        return 0.0;
    const double du = (u1 - u0) / kFaceSamples, dv = (v1 - v0) / kFaceSamples;
    BRepLProp_SLProps props(surface, 2, Precision::Confusion());
    double stepsU = 0, stepsV = 0, boxArea = 0;
    int samples = 0;
    for (int i = 0; i < kFaceSamples; ++i)
        for (int j = 0; j < kFaceSamples; ++j) {
            props.SetParameters(u0 + du * (i + 0.5), v0 + dv * (j + 0.5));
            const gp_Vec su = props.D1U(), sv = props.D1V();
            const double lu = su.Magnitude(), lv = sv.Magnitude();
            boxArea += su.Crossed(sv).Magnitude() * du * dv;
            if (!props.IsNormalDefined() || !(lu > 0) || !(lv > 0))
                continue;
            const gp_Vec normal(props.Normal());
            stepsU += lu * StepsPerLength(std::fabs(normal.Dot(props.D2U())) / (lu * lu), mesh);
            stepsV += lv * StepsPerLength(std::fabs(normal.Dot(props.D2V())) / (lv * lv), mesh);
            ++samples;
        }
    if (samples == 0 || !std::isfinite(stepsU) || !std::isfinite(stepsV))
        return 0.0;
    const double cellsU = std::max(1.0, (u1 - u0) * stepsU / samples);
    const double cellsV = std::max(1.0, (v1 - v0) * stepsV / samples);
    const double covered = boxArea > 0 && std::isfinite(boxArea) ? std::min(1.0, area / boxArea) : 1.0;
    return cellsU * cellsV * covered;
}

// A cone's triangles: equal-sided, of the edge its sharpest bend allows.
double ConeTriangles(const BRepAdaptor_Surface& surface, double area, const StepMeshSettings& mesh)
{
    const gp_Cone cone = surface.Cone();
    // Around the cone, at its widest circle within the face.
    const auto radiusAt = [&](double v) { return std::fabs(cone.RefRadius() + v * std::sin(cone.SemiAngle())); };
    const double radius = std::max(radiusAt(surface.FirstVParameter()), radiusAt(surface.LastVParameter()));
    const double edge = EdgeLengthAt(std::cos(cone.SemiAngle()) / std::max(radius, 1e-9), mesh);
    return std::isfinite(edge) ? kConeDensity * area / (std::sqrt(3.0) / 4 * edge * edge) : 0.0;
}

// Nodes the mesher puts on an edge.
double EdgeNodes(const TopoDS_Edge& edge, const StepMeshSettings& mesh)
{
    if (BRep_Tool::Degenerated(edge))
        return 0.0;
    const BRepAdaptor_Curve curve(edge);
    const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0))
        return 0.0;
    const double length = GCPnts_AbscissaPoint::Length(curve);
    if (!std::isfinite(length))
        return 0.0;
    BRepLProp_CLProps props(curve, 2, Precision::Confusion());
    double perLength = 0;
    for (int i = 0; i < kEdgeSamples; ++i) {
        props.SetParameter(t0 + (t1 - t0) * (i + 0.5) / kEdgeSamples);
        const double curvature = props.IsTangentDefined() ? props.Curvature() : 0.0;
        const double step = EdgeLengthAt(curvature, mesh);
        perLength += std::isfinite(step) ? 1.0 / step : 0.0;
    }
    return 1 + length * perLength / kEdgeSamples;
}

void AddFace(const TopoDS_Face& face, const StepMeshSettings& mesh, StepMeshEstimate& estimate)
{
    const BRepAdaptor_Surface surface(face, true);
    const bool analytic = IsAnalytic(surface.GetType());
    // A face's boundary is meshed whatever its surface; a plane is only its
    // boundary's nodes joined up.
    double triangles = 0;
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        triangles += EdgeNodes(TopoDS::Edge(edges.Current()), mesh);
    if (surface.GetType() != GeomAbs_Plane) {
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(face, properties);
        const double area = std::fabs(properties.Mass());
        if (std::isfinite(area)) {
            if (surface.GetType() == GeomAbs_Cone)
                triangles += ConeTriangles(surface, area, mesh);
            else
                triangles += 2 * kMesherGrid * GridCells(face, surface, area, mesh) *
                             (analytic ? 1.0 : kFreeFormTriangles);
        }
    }
    if (!std::isfinite(triangles))
        triangles = std::numeric_limits<double>::max();
    estimate.triangles += triangles;
    estimate.bytes += triangles * (analytic ? kAnalyticBytes : kFreeFormBytes);
}

}  // namespace

StepMeshEstimate EstimateStepMesh(const TopoDS_Shape& shape, const StepMeshSettings& mesh,
                                  const std::function<bool()>& going)
{
    StepMeshEstimate estimate;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More() && going(); faces.Next())
        AddFace(TopoDS::Face(faces.Current()), mesh, estimate);
    return estimate;
}
