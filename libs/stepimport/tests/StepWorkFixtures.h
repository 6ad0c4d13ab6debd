#pragma once
// The largest STEP work real users bring, built with OpenCASCADE so that the
// import's tests and benchmarks need no files from elsewhere: large spheres, a
// perforated plate, a filleted block, a B-spline mould panel, an assembly of
// many bodies, and a file whose B-spline knots are edited past any parameter.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Writer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

// A ball of B-spline faces, as programs that write every surface as a
// B-spline give it.
inline TopoDS_Shape MakeSplineBall(double radius)
{
    return BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(radius).Shape()).Shape();
}

// A perforated panel: `holes` through holes of one diameter on a square grid
// across a square plate.
inline TopoDS_Shape MakePerforatedPlate(double side, double thickness, int holes, double diameter)
{
    const int across = static_cast<int>(std::ceil(std::sqrt(double(holes))));
    const double pitch = side / (across + 1);
    TopTools_ListOfShape arguments, tools;
    arguments.Append(BRepPrimAPI_MakeBox(side, side, thickness).Shape());
    for (int i = 0; i < holes; ++i) {
        const gp_Pnt foot(pitch * (1 + i % across), pitch * (1 + i / across), -1);
        tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(foot, gp::DZ()), diameter / 2, thickness + 2).Shape());
    }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

// A block with every edge rounded.
inline TopoDS_Shape MakeFilletedBlock(double dx, double dy, double dz, double radius)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(dx, dy, dz).Shape();
    BRepFilletAPI_MakeFillet fillet(block);
    for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next())
        fillet.Add(radius, TopoDS::Edge(e.Current()));
    return fillet.Shape();
}

// A mould panel: a B-spline dish `sag` deep with a gentle ripple across a
// square `side` wide, thickened downwards into a solid (its sides are
// surfaces of extrusion).
inline TopoDS_Shape MakeMouldPanel(double side, double sag, double thickness)
{
    constexpr int kPoints = 13;
    TColgp_Array2OfPnt points(1, kPoints, 1, kPoints);
    for (int i = 1; i <= kPoints; ++i)
        for (int j = 1; j <= kPoints; ++j) {
            const double u = double(i - 1) / (kPoints - 1), v = double(j - 1) / (kPoints - 1);
            const double du = 2 * u - 1, dv = 2 * v - 1;
            const double z = sag * (du * du + dv * dv) / 2 + 0.05 * sag * std::sin(3 * M_PI * u) * std::sin(2 * M_PI * v);
            points.SetValue(i, j, gp_Pnt(side * u, side * v, z));
        }
    const Handle(Geom_BSplineSurface) surface = GeomAPI_PointsToBSplineSurface(points).Surface();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, 1e-6).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, -thickness)).Shape();
}

// A cubic B-spline surface `side` wide of `spans` x `spans` spans with
// uniform knots, whose poles rise `sag` in the middle (0: flat), as programs
// that write every face as a B-spline give a slab or a mould panel.
inline Handle(Geom_BSplineSurface) MakeSplineSheet(double side, double sag, int spans)
{
    constexpr int kDegree = 3;
    const int poles = spans + kDegree;
    TColgp_Array2OfPnt points(1, poles, 1, poles);
    for (int i = 1; i <= poles; ++i)
        for (int j = 1; j <= poles; ++j) {
            const double u = double(i - 1) / (poles - 1), v = double(j - 1) / (poles - 1);
            const double du = 2 * u - 1, dv = 2 * v - 1;
            points.SetValue(i, j, gp_Pnt(side * u, side * v, sag * (1 - (du * du + dv * dv) / 2)));
        }
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger multiplicities(1, spans + 1);
    for (int k = 1; k <= spans + 1; ++k) {
        knots.SetValue(k, double(k - 1) / spans);
        multiplicities.SetValue(k, k == 1 || k == spans + 1 ? kDegree + 1 : 1);
    }
    return new Geom_BSplineSurface(points, knots, knots, multiplicities, multiplicities, kDegree, kDegree);
}

// A slab `side` wide whose top and bottom are such B-spline sheets: flat, or
// bent `sag` upwards in the middle (a panel); its sides are surfaces of
// extrusion.
inline TopoDS_Shape MakeSplineSlab(double side, double sag, double thickness, int spans)
{
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(MakeSplineSheet(side, sag, spans), 1e-6).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, -thickness)).Shape();
}

// `count` boxes in rows of a hundred, each body a part of its own in an
// assembly.
inline bool WriteBoxAssembly(const std::string& path, int count)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int i = 0; i < count; ++i)
        builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(12.5 * (i % 100), 12.5 * (i / 100), 0), 10.25, 10.25,
                                                  5.125 + i % 7)
                                  .Shape());
    const int before = Interface_Static::IVal("write.step.assembly");
    Interface_Static::SetIVal("write.step.assembly", 1);
    STEPControl_Writer writer;
    const bool written = writer.Transfer(compound, STEPControl_AsIs) == IFSelect_RetDone &&
                         writer.Write(path.c_str()) == IFSelect_RetDone;
    Interface_Static::SetIVal("write.step.assembly", before);
    return written;
}

// The STEP text with every knot of its B-spline surfaces multiplied by
// `factor`: the same shapes, on parameters as large as the factor makes them.
inline std::string ScaleSurfaceKnots(std::string text, double factor)
{
    const std::string keyword = "B_SPLINE_SURFACE_WITH_KNOTS(";
    for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        // The entity's lists: multiplicities in u and v, then the knots in u
        // and in v.
        int depth = 0, list = 0;
        for (std::size_t i = at + keyword.size() - 1; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(') {
                ++depth;
                if (depth == 2)
                    ++list;
                continue;
            }
            if (c == ')') {
                if (--depth == 0)
                    break;
                continue;
            }
            const bool startsNumber = (c == '-' || (c >= '0' && c <= '9')) && depth == 2 && (list == 3 || list == 4);
            if (!startsNumber)
                continue;
            double value = 0;
            const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
            if (error != std::errc())
                continue;
            char written[32];
            auto [stop, ignored] = std::to_chars(written, written + sizeof written, value * factor);
            std::string number(written, stop);
            if (number.find_first_of(".e") == std::string::npos)
                number += ".";
            // STEP writes exponents with a capital E.
            for (char& ch : number)
                if (ch == 'e')
                    ch = 'E';
            const std::size_t length = static_cast<std::size_t>(end - (text.data() + i));
            text.replace(i, length, number);
            i += number.size() - 1;
        }
    }
    return text;
}
