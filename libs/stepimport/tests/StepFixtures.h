#pragma once
// STEP files written by OpenCASCADE itself, so the import's tests and the
// benchmark need no files from elsewhere.

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Plane.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <initializer_list>
#include <string>

inline TopoDS_Shape MakeBox(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// A cube whose top face lies on a plane standing across it: in that plane's
// parameters the face's boundary is a line, and the mesher fails on the face.
// Written and read back, it is still a solid of six faces.
inline TopoDS_Shape MakeUnmeshableCube(double x, double y, double z, double size)
{
    BRepPrimAPI_MakeBox box(gp_Pnt(x, y, z), size, size, size);
    const TopoDS_Shape cube = box.Shape();
    const TopoDS_Face top = box.TopFace();
    const Handle(Geom_Plane) across =
        new Geom_Plane(gp_Ax3(gp_Pnt(x + size / 2, y + size / 2, z + size), gp_Dir(1, 0, 0)));
    const TopoDS_Face standing = BRepBuilderAPI_MakeFace(across, BRepTools::OuterWire(top), true);
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
    reshape->Replace(top, standing.Oriented(top.Orientation()));
    return reshape->Apply(cube);
}

inline TopoDS_Compound MakeCompound(std::initializer_list<TopoDS_Shape> shapes)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& s : shapes)
        builder.Add(compound, s);
    return compound;
}

inline TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx, double dy, double dz)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(dx, dy, dz));
    return shape.Moved(TopLoc_Location(t));
}

// Each shape becomes one root of the file.
inline bool WriteStep(const std::string& path, std::initializer_list<TopoDS_Shape> roots)
{
    STEPControl_Writer writer;
    for (const TopoDS_Shape& s : roots)
        if (writer.Transfer(s, STEPControl_AsIs) != IFSelect_RetDone)
            return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}
