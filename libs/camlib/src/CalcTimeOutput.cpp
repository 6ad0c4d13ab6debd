#include "camlib/CalcTimeOutput.h"

void CCalcTimeOutput::FeedTo(const Point& target, double rate)
{
    if (moveCount > 0) {
        const double d = current.Distance(target);
        feedDistance += d;
        if (rate > 0.0)
            time += d / rate;
    }
    current = target;
    ++moveCount;
}

void CCalcTimeOutput::RapidTo(const Point& target)
{
    if (moveCount > 0)
        rapidDistance += current.Distance(target);
    current = target;
    ++moveCount;
}

// Posts write the retract as a rapid, so it costs no time on the machine.
void CCalcTimeOutput::Retract() { RapidTo(Point(current.x, current.y, retractHeight)); }

void CCalcTimeOutput::Plunge(double z)
{
    FeedTo(Point(current.x, current.y, z - origin.z), PlungeMoveRate(plungeRate, feedRate));
}

void CCalcTimeOutput::Rapid(const Point& target) { RapidTo(target - origin); }

// The machine's XY rapid keeps its height: the plunge that follows drops the
// whole way at the plunge rate.
void CCalcTimeOutput::RapidXY(const Point& target)
{
    const Point t = target - origin;
    RapidTo(Point(t.x, t.y, current.z));
}

void CCalcTimeOutput::RapidZ(double z) { RapidTo(Point(current.x, current.y, z - origin.z)); }

void CCalcTimeOutput::Linear(const Point& target) { FeedTo(target - origin, feedRate); }

void CCalcTimeOutput::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    ArcToLines(center, start, end, counterClockwise, kChordTolerance);
}

bool CCalcTimeOutput::Reset(int)
{
    rapidDistance = 0.0;
    feedDistance = 0.0;
    time = 0.0;
    moveCount = 0;
    return true;
}
