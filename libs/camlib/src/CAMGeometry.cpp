/*
 * Outlines traced under a progress object made for the call; a geometry that does not override the
 * tracing has none.
 */
#include "camlib/CAMGeometry.h"

#include "bv/Polyline2d.h"
#include "bv/progress.h"

std::vector<CPolyline2d> CAMGeometry::GetOutline(double z) const
{
    const auto never = bv::progress::Create();
    return std::move(*TraceOutline(z, *never));
}

std::optional<std::vector<CPolyline2d>> CAMGeometry::TraceOutline(double, bv::progress&) const
{
    return std::vector<CPolyline2d>();
}
