// The cutter shape of a tool for the cutter-location routines. The recipe itself
// (taper cut off at the shank, offset, flute length) belongs to the cutter; the
// tool only hands over its dimensions in the caller's unit.

#include "camlib/Tool.h"
#include "camlib/cl_cutter.h"

bv::cl_cutter CTool::MakeCutter(int unit, double offset) const
{
    auto conv = [&](double v) { return Dimension::Convert(v, units, unit); };
    const double radius = conv(diameter) / 2.0;
    // A ball is a ball within 1e-8 here, whatever the last bits of its corner radius.
    const double corner = IsBall() ? radius : conv(cornerRadius);
    return bv::MakeCutterFromValues(radius, corner, conv(fluteLength), taperAngle, conv(shaftDiameter) / 2.0, offset);
}
