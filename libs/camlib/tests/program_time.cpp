/*
 * Turns canonical call text into feed time by tracking the position and feed rate line by line,
 * and gets the estimate to compare by posting each operation of a setup into an output that
 * computes time. CallArguments picks out one kind of call with its numbers, and Sweep gives
 * ProgramFeedMinutes the angle of an arc.
 */
#include "program_time.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <vector>

#include "bv/dimension.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CalcTimeOutput.h"
#include "camlib/MachineOp.h"

namespace cltest {

namespace {

// The arguments of the call `name(...)` on the line, or none when the line holds another call.
bool CallArguments(const std::string& line, const char* name, std::vector<double>& args)
{
    // The parenthesis is part of the search, so a longer call name that merely begins with this
    // one does not match.
    const std::string open = std::string(name) + "(";
    const size_t at = line.find(open);
    if (at == std::string::npos)
        return false;
    args.clear();
    const char* p = line.c_str() + at + open.size();
    for (;;) {
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // strtod leaves end at p when no number starts there, so the closing parenthesis ends the
        // list.
        if (end == p)
            break;
        args.push_back(value);
        p = end;
        while (*p == ',' || *p == ' ')
            ++p;
    }
    return true;
}

// The swept angle from a to b about the centre: counter-clockwise for a positive
// turn count, clockwise for a negative one, full turns added past the first.
double Sweep(double a, double b, int turns)
{
    const double full = 2 * std::numbers::pi;
    double sweep = turns > 0 ? b - a : a - b;
    // A difference of zero or less passes the angle wrap: from 90 to 0 degrees with one turn, -90
    // becomes 270. Equal angles give a full circle, not zero. With two turns the 270 ends as 630.
    while (sweep <= 1e-12)
        sweep += full;
    while (sweep > full + 1e-12)
        sweep -= full;
    return sweep + (std::abs(turns) - 1) * full;
}

} // namespace

double ProgramFeedMinutes(const std::string& canon)
{
    std::istringstream lines(canon);
    std::string line;
    std::vector<double> args;
    double rate = 0, minutes = 0;
    double x = 0, y = 0, z = 0;
    while (std::getline(lines, line)) {
        double length = 0;
        if (CallArguments(line, "SET_FEED_RATE", args) && !args.empty()) {
            rate = args[0];
            continue;
        }
        if (CallArguments(line, "STRAIGHT_TRAVERSE", args) && args.size() >= 3) {
            x = args[0], y = args[1], z = args[2];
            continue;
        }
        if (CallArguments(line, "STRAIGHT_FEED", args) && args.size() >= 3) {
            length = std::sqrt((args[0] - x) * (args[0] - x) + (args[1] - y) * (args[1] - y) +
                               (args[2] - z) * (args[2] - z));
            x = args[0], y = args[1], z = args[2];
        } else if (CallArguments(line, "ARC_FEED", args) && args.size() >= 6) {
            // end x, end y, centre x, centre y, turns, end z (the XY plane).
            const double cx = args[2], cy = args[3];
            // x and y still hold the arc's start here, so they may be updated only once the length
            // is known.
            const double radius = std::hypot(x - cx, y - cy);
            const double sweep = Sweep(std::atan2(y - cy, x - cx), std::atan2(args[1] - cy, args[0] - cx),
                                       static_cast<int>(args[4]));
            // A helix unrolls to a right triangle: a full circle of radius 3 that drops 4 is
            // hypot(18.85, 4), about 19.27 long.
            length = std::hypot(radius * sweep, args[5] - z);
            x = args[0], y = args[1], z = args[5];
        } else {
            continue;
        }
        // A feed before any rate adds no time, which avoids dividing by zero, but its end point
        // still counts as the next start.
        if (rate > 0)
            minutes += length / rate;
    }
    return minutes;
}

double EstimatedSetupMinutes(const C3AxisSetup& setup, double retract)
{
    double minutes = 0;
    for (const auto& op : setup.GetOps()) {
        // A new output for each operation makes GetTime cover that operation alone; the rates and
        // retract height are set before Post sends its moves.
        CCalcTimeOutput output;
        output.SetUnits(Dimension::kMM);
        output.SetRetractHeight(retract);
        output.Retract();
        output.SetFeedrate(op->GetFeedrate().GetMM());
        output.SetPlungeRate(op->GetPlungeRate().GetMM());
        op->Post(output, bv::progress::Create());
        minutes += output.GetTime();
    }
    return minutes;
}

} // namespace cltest
