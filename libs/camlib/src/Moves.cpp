/*
 * Turns stored toolpath moves into calls on a COutput, with a small class for each kind of move,
 * and frees long move lists away from the caller's thread. OutputUnlessCancelled is the entry that
 * heeds a cancel; Output writes a move whole. The factory functions hand out moves as shared
 * pointers to the base class.
 */
#include "camlib/Moves.h"

#include <system_error>
#include <thread>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/Output.h"

namespace {

// Points written between looks at the cancel: a few milliseconds of cutting
// simulation.
constexpr std::size_t kPointsPerCancelPoll = 4096;

// Lists up to this long are freed in place, in a few milliseconds.
constexpr std::size_t kMovesFreedInPlace = 100000;

}  // namespace

// Leaves the list empty. One of 100000 moves is cleared here; one of 100001 goes to a detached
// thread, so its moves may be destroyed after this returns.
void ReleaseMoves(MoveList& moves)
{
    if (moves.size() <= kMovesFreedInPlace) {
        moves.clear();
        return;
    }
    try {
        std::thread([doomed = std::move(moves)]() mutable { doomed.clear(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the list, moved into the thread's state, was
        // freed here as that state went.
    }
    // A moved-from list has no promised contents, so it is reset whether or not the thread
    // started.
    moves = MoveList();
}

// One look at the cancel covers the whole move, which suits moves that make a single output call.
bool CMove::OutputUnlessCancelled(COutput& output, bv::progress& progress) const
{
    if (progress.IsCancelled())
        return false;
    Output(output);
    return true;
}

void CRapidMove::Output(COutput& output) const { output.Rapid(Point(target)); }

void CXYRapidMove::Output(COutput& output) const { output.RapidXY(Point(target)); }

void CRetractMove::Output(COutput& output) const { output.Retract(); }

void CPlungeMove::Output(COutput& output) const { output.Plunge(z); }

void CDrillMove::Output(COutput& output) const { output.Drill(z); }

void CSetFeedrate::Output(COutput& output) const { output.SetFeedrate(feedrate); }

void CCommentMove::Output(COutput& output) const { output.Comment(text.c_str()); }

CMultiLinearMove::CMultiLinearMove(const Pointf& point) { Add(point); }

CMultiLinearMove::CMultiLinearMove(const CPolyline& polyline)
{
    points.reserve(polyline.points.size());
    for (const Point& p : polyline.points)
        Add(Pointf(p));
}

void CMultiLinearMove::Add(const Pointf& point) { points.push_back(point); }

void CMultiLinearMove::Output(COutput& output) const
{
    for (const Pointf& p : points)
        output.Linear(Point(p));
}

bool CMultiLinearMove::OutputUnlessCancelled(COutput& output, bv::progress& progress) const
{
    for (std::size_t k = 0; k < points.size(); ++k) {
        // The first point is polled too, so 10000 points are checked at 0, 4096 and 8192. On a
        // cancel the points before k stay written; a move without points returns true without a
        // look.
        if (k % kPointsPerCancelPoll == 0 && progress.IsCancelled())
            return false;
        output.Linear(Point(points[k]));
    }
    return true;
}

void CArcMoveXY::Output(COutput& output) const
{
    output.ArcXY(Point(center), Point(start), Point(end), counterClockwise);
}

std::shared_ptr<CMove> MakeMultiLinearMove(const CPolyline& polyline)
{
    return std::make_shared<CMultiLinearMove>(polyline);
}

std::shared_ptr<CMove> MakeMultiLinearMove(const Pointf& point) { return std::make_shared<CMultiLinearMove>(point); }

std::shared_ptr<CMove> MakeArcMoveXY(const Pointf& start, const Pointf& end, const Pointf& center,
                                     bool counterClockwise)
{
    return std::make_shared<CArcMoveXY>(start, end, center, counterClockwise);
}
