/*
 * Plays toolpath moves into a raster model of the stock and renders the result as a mesh. Straight
 * moves of every kind pass through MoveTo, which sweeps the tool from the current position to the
 * target and then stores the target, so each move depends on the one before it. Arcs go to
 * ArcToLines, and a rotary move is split into short straight ones.
 */
#include "camlib/CutsimOutput.h"

#include <cmath>
#include <numbers>

#include "bv/Exception.h"
#include "bv/dimension.h"
#include "camlib/Tool.h"

namespace {

constexpr int kRotarySteps = 100;

} // namespace

CutToolProfile MakeCutToolProfile(const CTool& tool, int unitCode)
{
    // Tool sizes come in millimetres; any unit code other than kMM yields inches, so a 25.4 mm
    // diameter becomes a radius of 0.5.
    const auto unit = [unitCode](double mm) { return unitCode == Dimension::kMM ? mm : Dimension::MMToInch(mm); };
    const double radius = unit(tool.GetDiameterMM()) / 2.0;
    const double flute = unit(tool.GetFluteLengthMM());
    CutToolProfile profile;
    if (tool.IsBall())
        profile = CutToolProfile::Ball(radius, flute);
    else if (tool.IsEnd())
        profile = CutToolProfile::Flat(radius, flute);
    else
        profile = CutToolProfile::Bull(radius, unit(tool.GetCornerRadiusMM()), flute);
    if (tool.GetTaperAngle() > 0.0)
        profile.SetTaper(tool.GetTaperAngle(), unit(tool.GetShaftDiameterMM()) / 2.0);
    return profile;
}

CCutsimOutput::CCutsimOutput(const Point& min, const Point& max, int unit)
    : retractHeight(max.z + 2.0 * (max.z - min.z)), current(0.0, 0.0, max.z), unitCode(unit)
{
    // An overflowing or NaN extent is caught by the finite tests below, an empty or reversed one
    // by the comparisons.
    const double dx = max.x - min.x, dy = max.y - min.y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(min.z) || !std::isfinite(max.z) ||
        !(dx > 0.0) || !(dy > 0.0))
        throw bv::Exception("Cut simulation: the stock has no extent to simulate");
    double cell = 0.0;
    const int n = FitCutSimRaster(dx, dy, unitCode, cell);
    simulation.Init(n, n, cell, max.z, min.z, Point2d(min.x, min.y));
    // The square beyond the stock's rectangle starts without material; cells
    // centred on the far edges keep theirs.
    const double lastI = dx / cell, lastJ = dy / cell;
    // With dx = 10, dy = 5 and a cell of 0.5, the limits are 20 and 10, so rows from j = 11 on are
    // emptied.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (i > lastI || j > lastJ)
                simulation.SetCell(i, j, -1);
}

void CCutsimOutput::MoveTo(const Point& q)
{
    // While the first move is pending the start position is not a real one, so the move only sets
    // the position and sweeps nothing. The sweep must come before current is overwritten.
    if (!firstMovePending)
        simulation.Sweep(current, q, -1);
    current = q;
    firstMovePending = false;
}

void CCutsimOutput::Retract() { MoveTo(Point(current.x, current.y, retractHeight)); }

void CCutsimOutput::Plunge(double z) { MoveTo(Point(current.x, current.y, z)); }

// Rapids are swept just like feeds, so one that passes through the stock shows in the result.
void CCutsimOutput::Rapid(const Point& target) { MoveTo(target); }

void CCutsimOutput::RapidXY(const Point& target) { MoveTo(Point(target.x, target.y, current.z)); }

void CCutsimOutput::RapidZ(double z) { MoveTo(Point(current.x, current.y, z)); }

void CCutsimOutput::Linear(const Point& target) { MoveTo(target); }

void CCutsimOutput::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    ArcToLines(center, start, end, counterClockwise, kChordTolerance);
}

void CCutsimOutput::RotaryMove(double)
{
    const double step = 2.0 * std::numbers::pi / kRotarySteps;
    const double c = std::cos(step), s = std::sin(step);
    // Each step turns y and z by 3.6 degrees about the X axis, leaving x alone, and a hundred of
    // them make one full turn.
    for (int k = 0; k < kRotarySteps; ++k) {
        const Point& p = current;
        MoveTo(Point(p.x, p.y * c - p.z * s, p.y * s + p.z * c));
    }
}

bool CCutsimOutput::ToolChange(std::shared_ptr<CTool> tool)
{
    // A null tool leaves the present profile in place and still reports success.
    if (tool)
        simulation.SetTool(MakeCutToolProfile(*tool, unitCode));
    return true;
}

bool CCutsimOutput::GetMesh(std::vector<tri>& out, bv::kill_flag_t* cancel)
{
    return simulation.Render(out, true, cancel);
}
