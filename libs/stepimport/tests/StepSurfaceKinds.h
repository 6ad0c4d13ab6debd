#pragma once
// Solids whose faces are mostly of one kind of surface, for measuring what
// meshing each kind costs: a slab under a Bezier patch or an offset
// B-spline, a vase of revolution, a prism over a spline outline.

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax1.hxx>

#include <cmath>

// A face on the surface thickened straight down into a solid; its sides are
// surfaces of extrusion.
inline TopoDS_Shape ThickenDown(const Handle(Geom_Surface) & surface, double thickness)
{
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, 1e-6).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, -thickness)).Shape();
}

// A Bezier patch `side` wide rising `sag` in its middle, on a slab.
inline TopoDS_Shape MakeBezierSlab(double side, double sag, double thickness)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            const bool inner = (i == 2 || i == 3) && (j == 2 || j == 3);
            poles.SetValue(i, j, gp_Pnt(side * (i - 1) / 3, side * (j - 1) / 3, inner ? sag * 16 / 9 : 0.0));
        }
    return ThickenDown(new Geom_BezierSurface(poles), thickness);
}

// A B-spline dish `side` wide and `sag` deep, offset upwards by `offset`, on
// a slab.
inline TopoDS_Shape MakeOffsetSlab(double side, double sag, double offset, double thickness)
{
    constexpr int kPoints = 7;
    TColgp_Array2OfPnt points(1, kPoints, 1, kPoints);
    for (int i = 1; i <= kPoints; ++i)
        for (int j = 1; j <= kPoints; ++j) {
            const double u = 2.0 * (i - 1) / (kPoints - 1) - 1, v = 2.0 * (j - 1) / (kPoints - 1) - 1;
            points.SetValue(i, j, gp_Pnt(side * (u + 1) / 2, side * (v + 1) / 2, sag * (u * u + v * v) / 2));
        }
    const Handle(Geom_BSplineSurface) dish = GeomAPI_PointsToBSplineSurface(points).Surface();
    return ThickenDown(new Geom_OffsetSurface(dish, offset), thickness);
}

// A vase `height` tall whose side, a spline bulging to `radius`, is turned
// about the Z axis; its top and bottom are flat.
inline TopoDS_Shape MakeRevolvedVase(double radius, double height)
{
    TColgp_Array1OfPnt profile(1, 5);
    const double widths[] = {0.6, 0.9, 1.0, 0.7, 0.5};
    for (int i = 1; i <= 5; ++i)
        profile.SetValue(i, gp_Pnt(radius * widths[i - 1], 0, height * (i - 1) / 4));
    const Handle(Geom_BSplineCurve) side = GeomAPI_PointsToBSpline(profile).Curve();
    const gp_Pnt foot(0, 0, 0), head(0, 0, height);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(foot, side->StartPoint()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(side).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(side->EndPoint(), head).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(head, foot).Edge());
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    return BRepPrimAPI_MakeRevol(section, gp_Ax1(foot, gp::DZ())).Shape();
}

// A closed spline outline about `radius` across, with five lobes, extruded
// `height` high: its side is one surface of extrusion.
inline TopoDS_Shape MakeSplinePrism(double radius, double height)
{
    constexpr int kPoints = 40;
    TColgp_Array1OfPnt outline(1, kPoints + 1);
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        const double r = radius * (1 + 0.2 * std::cos(5 * a));
        outline.SetValue(i + 1, gp_Pnt(r * std::cos(a), r * std::sin(a), 0));
    }
    outline.SetValue(kPoints + 1, outline.Value(1));
    const Handle(Geom_BSplineCurve) curve = GeomAPI_PointsToBSpline(outline).Curve();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(curve).Edge()).Wire();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(wire, true).Face();
    return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, height)).Shape();
}
