// B-spline knots no parameter can have. The library takes a parameter as
// large as Precision::IsInfinite says (1e100) for an unbounded one: a spline
// whose knots lie there is a curve or surface without bounds to it, and
// healing one (projecting its edges onto it, say) searches that unbounded
// range for minutes without a report. Such a file is refused before healing.
#include "StepKnots.h"

#include <Precision.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_BSplineCurveWithKnots.hxx>
#include <StepGeom_BSplineCurveWithKnotsAndRationalBSplineCurve.hxx>
#include <StepGeom_BSplineSurfaceWithKnots.hxx>
#include <StepGeom_BSplineSurfaceWithKnotsAndRationalBSplineSurface.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <fmt/format.h>

#include <cmath>

namespace {

// The knot farthest from zero that no parameter can be, or 0 when all can.
double WorstKnot(const Handle(TColStd_HArray1OfReal) & knots, double worst)
{
    if (knots.IsNull())
        return worst;
    for (int i = knots->Lower(); i <= knots->Upper(); ++i) {
        const double k = knots->Value(i);
        if (!std::isfinite(k))
            return k;
        if (Precision::IsInfinite(k) && std::fabs(k) > std::fabs(worst))
            worst = k;
    }
    return worst;
}

double WorstKnotOf(const Handle(Standard_Transient) & entity)
{
    Handle(StepGeom_BSplineCurveWithKnots) curve = Handle(StepGeom_BSplineCurveWithKnots)::DownCast(entity);
    if (const auto rational = Handle(StepGeom_BSplineCurveWithKnotsAndRationalBSplineCurve)::DownCast(entity))
        curve = rational->BSplineCurveWithKnots();
    if (!curve.IsNull())
        return WorstKnot(curve->Knots(), 0.0);
    Handle(StepGeom_BSplineSurfaceWithKnots) surface = Handle(StepGeom_BSplineSurfaceWithKnots)::DownCast(entity);
    if (const auto rational = Handle(StepGeom_BSplineSurfaceWithKnotsAndRationalBSplineSurface)::DownCast(entity))
        surface = rational->BSplineSurfaceWithKnots();
    if (!surface.IsNull())
        return WorstKnot(surface->VKnots(), WorstKnot(surface->UKnots(), 0.0));
    return 0.0;
}

}  // namespace

std::optional<std::string> FindKnotsPastParameters(const Handle(StepData_StepModel) & model,
                                                   const std::function<bool()>& going)
{
    if (model.IsNull())
        return std::nullopt;
    constexpr int kEntitiesBetweenLooks = 4096;
    for (int i = 1; i <= model->NbEntities(); ++i) {
        if (i % kEntitiesBetweenLooks == 0 && !going())
            return std::nullopt;
        const Handle(Standard_Transient)& entity = model->Value(i);
        const double worst = WorstKnotOf(entity);
        if (worst != 0.0)
            return fmt::format("entity #{} is a B-spline with a knot at {:g}, where no parameter can be",
                               model->IdentLabel(entity), worst);
    }
    return std::nullopt;
}
