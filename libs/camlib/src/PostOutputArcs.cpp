// Arcs as the controller reads them: from the printed words alone. The start is
// where the last printed move left the machine, the centre that start plus the
// printed I and J, the end the printed X and Y; an end equal to the start is a
// full turn. An arc is written as an arc only when that reading is the arc
// asked for (PostOutput.h).

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bv/ArcSweep.h"
#include "camlib/PostOutput.h"

namespace {

// How far the start and end radii about the printed centre may lie apart.
// GRBL refuses an arc whose radii differ by more than 0.005 mm once that is
// also more than a thousandth of the radius; LinuxCNC allows more.
constexpr double kArcRadiiSlackMM = 0.004;
// LinuxCNC refuses an arc of a radius below 0.00127 mm as having none.
constexpr double kLeastArcRadiusMM = 0.005;

struct PrintedArcPoints {
    double startX, startY, endX, endY;
};

// The arc a controller makes of these words, against the one asked for.
struct ArcLimits {
    double radiiSlack, leastRadius, deviation;
};

struct RequestedArc {
    double sweep, radius;
    bool fullTurn;
};

// An end printed on the start is a full turn: right only for a full circle,
// however little of one an arc lacks.
bool ReadsAsAsked(const PrintedArcPoints& p, double i, double j, bool counterClockwise, const RequestedArc& asked,
                  const ArcLimits& limits)
{
    if (p.endX == p.startX && p.endY == p.startY && !asked.fullTurn)
        return false;
    const double centreX = p.startX + i, centreY = p.startY + j;
    const double startRadius = std::hypot(p.startX - centreX, p.startY - centreY);
    const double endRadius = std::hypot(p.endX - centreX, p.endY - centreY);
    if (!(std::min(startRadius, endRadius) >= limits.leastRadius) ||
        !(std::fabs(startRadius - endRadius) <= limits.radiiSlack))
        return false;
    const double sweep = ArcSweep(p.startX - centreX, p.startY - centreY, p.endX - centreX, p.endY - centreY,
                                  counterClockwise);
    return std::fabs(sweep - asked.sweep) * std::max(asked.radius, startRadius) <= limits.deviation;
}

}  // namespace

void CPostOutput::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    if (!post.SupportsArcs()) {
        // The tolerance goes in the unit of the lengths the arc comes in.
        ArcToLines(center, start, end, counterClockwise, arcTolerance.GetValue(inputUnits));
        return;
    }
    WriteArc(center, start, end, counterClockwise, true);
}

void CPostOutput::WriteArc(const Point& center, const Point& start, const Point& end, bool counterClockwise,
                           bool maySplit)
{
    const double toleranceIn = arcTolerance.GetValue(inputUnits);
    const double x = ToPost(end.x), y = ToPost(end.y);
    const double i = ToPost(center.x - start.x), j = ToPost(center.y - start.y);
    const double askedSweep =
        ArcSweep(start.x - center.x, start.y - center.y, end.x - center.x, end.y - center.y, counterClockwise);
    const double askedRadius = std::hypot(i, j);
    const bool fullTurn =
        std::atan2(start.y - center.y, start.x - center.x) == std::atan2(end.y - center.y, end.x - center.x);
    const RequestedArc asked{askedSweep, askedRadius, fullTurn};

    // The controller starts where the last move left it; when that is not
    // within a step of the arc's start the arc is not joined to the path, and
    // is judged from its own start.
    const double stepX = post.PrintedStep("X"), stepY = post.PrintedStep("Y");
    const double stepI = post.PrintedStep("I"), stepJ = post.PrintedStep("J");
    PrintedArcPoints printed{post.AsPrinted("X", VariableValue("X")), post.AsPrinted("Y", VariableValue("Y")),
                             post.AsPrinted("X", x), post.AsPrinted("Y", y)};
    const double ownStartX = post.AsPrinted("X", ToPost(start.x)), ownStartY = post.AsPrinted("Y", ToPost(start.y));
    if (!(std::fabs(printed.startX - ownStartX) <= 1.5 * stepX &&
          std::fabs(printed.startY - ownStartY) <= 1.5 * stepY)) {
        printed.startX = ownStartX;
        printed.startY = ownStartY;
    }

    const auto fromMM = [&](double mm) { return Dimension::Convert(mm, Dimension::kMM, post.GetUnits()); };
    const double deviation = std::max(ToPost(toleranceIn), 4.0 * std::max({stepX, stepY, stepI, stepJ}));
    const ArcLimits limits{fromMM(kArcRadiiSlackMM), fromMM(kLeastArcRadiusMM), deviation};
    // The centre as the format rounds it, else the nearest printable centre
    // that makes the radii agree best.
    const double nearI = post.AsPrinted("I", i), nearJ = post.AsPrinted("J", j);
    bool found = ReadsAsAsked(printed, nearI, nearJ, counterClockwise, asked, limits);
    double chosenI = i, chosenJ = j;
    if (!found) {
        double best = limits.radiiSlack;
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj) {
                const double ci = post.AsPrinted("I", nearI + di * stepI);
                const double cj = post.AsPrinted("J", nearJ + dj * stepJ);
                if (!ReadsAsAsked(printed, ci, cj, counterClockwise, asked, limits))
                    continue;
                const double cx = printed.startX + ci, cy = printed.startY + cj;
                const double apart = std::fabs(std::hypot(printed.startX - cx, printed.startY - cy) -
                                               std::hypot(printed.endX - cx, printed.endY - cy));
                if (!found || apart < best) {
                    found = true;
                    best = apart;
                    chosenI = ci;
                    chosenJ = cj;
                }
            }
    }
    if (found) {
        Write(counterClockwise ? post.ArcCCW(x, y, chosenI, chosenJ) : post.ArcCW(x, y, chosenI, chosenJ));
        return;
    }

    // A chord that stays within the tolerance of the arc replaces it.
    const double halfSweep = std::fabs(askedSweep) / 2.0;
    if (halfSweep <= std::numbers::pi / 2.0 && askedRadius * (1.0 - std::cos(halfSweep)) <= deviation) {
        Write(post.Feed(x, y, VariableValue("Z")));
        return;
    }
    if (maySplit) {
        const double radiusIn = std::hypot(start.x - center.x, start.y - center.y);
        const double startAngle = std::atan2(start.y - center.y, start.x - center.x);
        const double midAngle = startAngle + askedSweep / 2.0;
        const Point middle(center.x + radiusIn * std::cos(midAngle), center.y + radiusIn * std::sin(midAngle),
                           start.z);
        WriteArc(center, start, middle, counterClockwise, false);
        WriteArc(center, middle, end, counterClockwise, false);
        return;
    }
    ArcToLines(center, start, end, counterClockwise, toleranceIn);
}
