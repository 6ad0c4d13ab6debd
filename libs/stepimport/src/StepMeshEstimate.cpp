// What meshing a shape will cost, known before the mesher runs: every face's
// triangles from its boundary, its area and the curvature of its surface,
// every edge's nodes from its length and curvature, whatever kind of surface
// or curve they are; and the memory those triangles take, measured per kind.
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
#include <TopoDS_TShape.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "StepImportCosts.h"
#include "StepImportOcc.h"

namespace {

// Samples of the curvature along an edge, and across a face in each
// parameter direction (at least: a B-spline gets two in each of its spans).
constexpr int kEdgeSamples = 16;
constexpr int kFaceSamples = 12;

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

// Equal-sided triangles of the longest edge the bending allows, how many
// cover one unit of area; none where the surface is flat.
double TrianglesPerArea(double curvature, const StepMeshSettings& mesh)
{
    const double steps = StepsPerLength(curvature, mesh);
    return steps * steps / (std::sqrt(3.0) / 4);
}

int SamplesAcross(int spans) { return std::max(kFaceSamples, 2 * spans); }

// What a grid of samples over the surface's parameters finds: the
// equal-sided triangles of the edge the sharpest bend allows at each sample,
// summed over the samples' areas; and the inner cells of a grid over the
// parameters each way as fine as the surface bends that way (the mean over
// the samples), none where the surface runs straight one way. Only the share
// of the parameter box the face covers counts.
struct SurfaceSamples {
    double equalSided = 0;
    double innerCells = 0;
};

// Free-form parameters (a B-spline's or Bezier's, an extrusion's along its
// curve) need not run evenly across the surface, and the mesher splits a
// triangle's edge wherever the surface point at the middle of its parameters
// lies further off the edge than the deflection, in the surface or out of
// it: there the whole second derivative counts, not its bend out of the
// surface alone, and even a flat face's mesh is as fine as its parameters are
// uneven.
bool HasUnevenParameters(GeomAbs_SurfaceType type)
{
    return type == GeomAbs_BSplineSurface || type == GeomAbs_BezierSurface || type == GeomAbs_SurfaceOfExtrusion;
}

SurfaceSamples SampleSurface(const TopoDS_Face& face, const BRepAdaptor_Surface& surface, double area,
                             const StepMeshSettings& mesh)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1))
        return {};
    const bool spline = surface.GetType() == GeomAbs_BSplineSurface;
    const bool uneven = HasUnevenParameters(surface.GetType());
    const int nu = SamplesAcross(spline ? surface.NbUKnots() - 1 : 0);
    const int nv = SamplesAcross(spline ? surface.NbVKnots() - 1 : 0);
    const double du = (u1 - u0) / nu, dv = (v1 - v0) / nv;
    BRepLProp_SLProps props(surface, 2, Precision::Confusion());
    double equalSided = 0, boxArea = 0, stepsU = 0, stepsV = 0;
    int bent = 0;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            props.SetParameters(u0 + du * (i + 0.5), v0 + dv * (j + 0.5));
            const gp_Vec su = props.D1U(), sv = props.D1V();
            const double patch = su.Crossed(sv).Magnitude() * du * dv;
            if (!std::isfinite(patch))
                continue;
            boxArea += patch;
            const double lu = su.Magnitude(), lv = sv.Magnitude();
            double bend = 0;
            if (props.IsCurvatureDefined())
                bend = std::max(std::fabs(props.MaxCurvature()), std::fabs(props.MinCurvature()));
            if (uneven && lu > 0 && lv > 0)
                bend = std::max({bend, props.D2U().Magnitude() / (lu * lu), props.D2V().Magnitude() / (lv * lv)});
            equalSided += patch * TrianglesPerArea(bend, mesh);
            if (props.IsNormalDefined() && lu > 0 && lv > 0) {
                const gp_Vec normal(props.Normal());
                const double offU = uneven ? props.D2U().Magnitude() : std::fabs(normal.Dot(props.D2U()));
                const double offV = uneven ? props.D2V().Magnitude() : std::fabs(normal.Dot(props.D2V()));
                stepsU += lu * StepsPerLength(offU / (lu * lu), mesh);
                stepsV += lv * StepsPerLength(offV / (lv * lv), mesh);
                ++bent;
            }
        }
    const double covered = boxArea > 0 && std::isfinite(boxArea) ? std::min(1.0, area / boxArea) : 1.0;
    SurfaceSamples samples;
    if (std::isfinite(equalSided))
        samples.equalSided = equalSided * covered;
    if (bent > 0 && std::isfinite(stepsU) && std::isfinite(stepsV))
        samples.innerCells = std::max(0.0, (u1 - u0) * stepsU / bent - 1) *
                             std::max(0.0, (v1 - v0) * stepsV / bent - 1) * covered;
    return samples;
}

// A cone's mesh is as fine everywhere as around its widest circle within the
// face: equal-sided triangles of the edge that circle allows.
double ConeTriangles(const BRepAdaptor_Surface& surface, double area, const StepMeshSettings& mesh)
{
    const gp_Cone cone = surface.Cone();
    const auto radiusAt = [&](double v) { return std::fabs(cone.RefRadius() + v * std::sin(cone.SemiAngle())); };
    const double radius = std::max(radiusAt(surface.FirstVParameter()), radiusAt(surface.LastVParameter()));
    return area * TrianglesPerArea(std::cos(cone.SemiAngle()) / std::max(radius, 1e-9), mesh);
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
    return 1 + kStepEdgeNodesPerStep * length * perLength / kEdgeSamples;
}

void AddFace(const TopoDS_Face& face, const StepMeshSettings& mesh, StepMeshEstimate& estimate)
{
    const BRepAdaptor_Surface surface(face, true);
    const StepSurfaceCost cost = StepSurfaceCostOf(surface.GetType());
    // A face's boundary is meshed whatever its surface; a plane or a
    // cylinder is only its boundary's nodes joined up, in strips.
    double boundary = 0;
    for (TopExp_Explorer edges(face, TopAbs_EDGE); edges.More(); edges.Next())
        boundary += EdgeNodes(TopoDS::Edge(edges.Current()), mesh);
    double triangles = cost.perBoundaryNode * boundary;
    if (IsFlatStepFace(face, mesh.deflection)) {
        // A flat face is meshed without refinement, but a B-spline's nodes
        // start from a grid over its knots.
        if (surface.GetType() == GeomAbs_BSplineSurface)
            triangles += 2.0 * (surface.NbUKnots() - 1) * (surface.NbVKnots() - 1);
    } else if (cost.perEqualSided > 0 || cost.perInnerCell > 0 || cost.perConeTriangle > 0) {
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(face, properties);
        const double area = std::fabs(properties.Mass());
        if (std::isfinite(area)) {
            if (surface.GetType() == GeomAbs_Cone) {
                triangles += cost.perConeTriangle * ConeTriangles(surface, area, mesh);
            } else {
                const SurfaceSamples samples = SampleSurface(face, surface, area, mesh);
                triangles += cost.perEqualSided * samples.equalSided + cost.perInnerCell * samples.innerCells;
            }
        }
    }
    if (!std::isfinite(triangles))
        triangles = std::numeric_limits<double>::max();
    estimate.triangles += triangles;
    estimate.keptBytes += kStepTriangulationBytesPerFace + triangles * cost.triangulationBytes;
    // The mesher refines a curved face in rounds, each kept until the face
    // is done: the larger the face's mesh, the more each triangle costs.
    estimate.meshingBytes += triangles * (cost.meshingBytes + cost.meshingBytesPerTriangleSquared * triangles);
}

}  // namespace

StepMeshEstimate EstimateStepMesh(const TopoDS_Shape& shape, const StepMeshSettings& mesh)
{
    StepMeshEstimate estimate;
    estimate.meshingBytes = kStepMeshingBytesPerSolid;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next())
        AddFace(TopoDS::Face(faces.Current()), mesh, estimate);
    return estimate;
}

bool PlanStepMesh(const Handle(TopTools_HSequenceOfShape) & shapes, StepMeshPlan& plan,
                  const std::function<bool()>& going)
{
    std::unordered_map<const TopoDS_TShape*, StepMeshEstimate> estimates;
    double meshingPeak = 0;
    for (int i = 1; i <= shapes->Length(); ++i) {
        const TopoDS_Shape& shape = shapes->Value(i);
        if (shape.IsNull()) {
            plan.nullShape = true;
            continue;
        }
        for (TopExp_Explorer found(shape, TopAbs_SOLID); found.More(); found.Next()) {
            if (!going())
                return false;
            const TopoDS_Solid& solid = TopoDS::Solid(found.Current());
            auto [at, added] = estimates.try_emplace(solid.TShape().get());
            if (added) {
                at->second = EstimateStepMesh(solid, kStepMeshSettings);
                plan.bytes += at->second.keptBytes;
                meshingPeak = std::max(meshingPeak, at->second.meshingBytes);
            }
            plan.triangles += at->second.triangles;
            plan.bytes += kStepObjectBytesPerSolid + at->second.triangles * kStepObjectBytesPerTriangle;
            plan.solids.push_back({i - 1, solid, at->second});
        }
    }
    plan.bytes += meshingPeak;
    return true;
}
