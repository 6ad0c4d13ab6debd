#pragma once
// STEP files written by OpenCASCADE itself, so the import's tests and the
// benchmark need no files from elsewhere.

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <initializer_list>
#include <string>

inline TopoDS_Shape MakeBox(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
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
