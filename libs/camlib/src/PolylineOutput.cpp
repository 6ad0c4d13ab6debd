/*
 * Records tool moves as polylines relative to the origin, rapid and feed moves in separate lists.
 * Each move first calls StartRapid or StartFeed, which opens a new path when the mode changes, and
 * then adds its end point. The current position is shared by all moves, and xyKnown and zKnown
 * tell which parts of it can be drawn from. TakePaths hands the lists over and starts new ones.
 */
#include "camlib/PolylineOutput.h"

#include <algorithm>
#include <utility>

namespace {

void RemoveEmptyPaths(std::vector<CPolylinef>& paths)
{
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const CPolylinef& p) { return p.Empty(); }),
                paths.end());
}

} // namespace

Pointf PolylineOutput::Relative(const Point& p) const
{
    // The subtraction is done in double before narrowing, so coordinates far from the origin keep
    // their small differences in float.
    return Pointf(static_cast<float>(p.x - origin.x), static_cast<float>(p.y - origin.y),
                  static_cast<float>(p.z - origin.z));
}

void PolylineOutput::StartRapid()
{
    if (inFeed || rapidPaths.empty()) {
        rapidPaths.emplace_back();
        // A new path begins where the last move ended, so rapid and feed paths join up. With part
        // of the position unknown it begins empty instead.
        if (xyKnown && zKnown)
            rapidPaths.back().Add(current);
    }
    inFeed = false;
    inRapid = true;
}

void PolylineOutput::StartFeed()
{
    if (inRapid || feedPaths.empty()) {
        feedPaths.emplace_back();
        if (xyKnown && zKnown)
            feedPaths.back().Add(current);
    }
    inRapid = false;
    inFeed = true;
}

// Extends the path of the mode in force without switching modes. With neither mode on, only the
// current position moves and no point is recorded.
void PolylineOutput::AppendVertical(const Pointf& p)
{
    if (inFeed && !feedPaths.empty())
        feedPaths.back().Add(p);
    else if (inRapid && !rapidPaths.empty())
        rapidPaths.back().Add(p);
    current = p;
    zKnown = true;
}

void PolylineOutput::Retract()
{
    AppendVertical(Pointf(current.x, current.y, static_cast<float>(retractHeight)));
}

void PolylineOutput::Plunge(double z) { AppendVertical(Pointf(current.x, current.y, RelativeZ(z))); }

void PolylineOutput::Rapid(const Point& target)
{
    // This must come before current changes, because a newly opened path starts from the old
    // position.
    StartRapid();
    current = Relative(target);
    rapidPaths.back().Add(current);
    xyKnown = true;
    zKnown = true;
}

void PolylineOutput::RapidXY(const Point& target)
{
    Pointf p = Relative(target);
    p.z = current.z;
    StartRapid();
    // Until a height is known there is no full point to add. A first RapidXY to (10, 20) only
    // records the position, and a RapidZ to 5 after it adds the first point, (10, 20, 5) with the
    // origin at zero.
    if (zKnown)
        rapidPaths.back().Add(p);
    current = p;
    xyKnown = true;
}

void PolylineOutput::RapidZ(double z)
{
    const Pointf p(current.x, current.y, RelativeZ(z));
    StartRapid();
    if (xyKnown)
        rapidPaths.back().Add(p);
    current = p;
    zKnown = true;
}

void PolylineOutput::Linear(const Point& target)
{
    StartFeed();
    current = Relative(target);
    feedPaths.back().Add(current);
    xyKnown = true;
    zKnown = true;
}

void PolylineOutput::ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    ArcToLines(center, start, end, counterClockwise, kChordTolerance);
}

void PolylineOutput::TakePaths(std::vector<CPolylinef>& rapidOut, std::vector<CPolylinef>& feedOut)
{
    // A path opened before the position was fully known may never have received a point.
    RemoveEmptyPaths(rapidPaths);
    RemoveEmptyPaths(feedPaths);
    rapidOut = std::move(rapidPaths);
    feedOut = std::move(feedPaths);
    // A moved-from vector has no guaranteed content, so both are cleared for reuse. The position
    // and its known flags stay, and the next path starts from there.
    rapidPaths.clear();
    feedPaths.clear();
    inRapid = false;
    inFeed = false;
}

void PolylineOutput::SetPosition(const Pointf& p)
{
    current = p;
    xyKnown = true;
    zKnown = true;
    inRapid = false;
    inFeed = false;
}
