/*
 * Turns the contours traced on each level into one ordered list of moves. LinkByDepth runs first
 * and, if depthFirst is set, hangs contours of a deeper level under close ones above through
 * Profile::next, taking them out of their own level's list. BuildStacks then makes one stack from
 * each contour still listed, orders the stacks within their level and joins their moves level by
 * level. If it sees a cancel it returns false before touching the caller's move list.
 */
#include "camlib/WaterlineStacks.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "bv/progress.h"
#include "camlib/PathLinker.h"
#include "camlib/Tuning.h"
#include "camlib/cl_net.h"

namespace waterline {

bool Stack::IsClosed() const
{
    return path.points.size() >= 3 && path.points.front() == path.points.back();
}

bool LinkByDepth(std::vector<Level>& levels, bool depthFirst, double r, double tolerance,
                 const std::shared_ptr<bv::progress>& progress)
{
    const auto start = std::chrono::steady_clock::now();
    if (progress)
        progress->SetSteps(std::max(0, static_cast<int>(levels.size()) - 1));
    if (depthFirst) {
        for (Level& level : levels) {
            for (const std::shared_ptr<Profile>& p : level.profiles) {
                p->box = p->path.GetBoundingBox();
                p->box.InflateXY(r);
                p->simplified = p->path;
                p->simplified.Simplify(5.0 * GetSimplifyToleranceFactor() * tolerance);
            }
        }
        // From the deepest pair upwards: with three levels, 2 goes under 1, then 1 under 0 with
        // its chain attached. Downwards, a contour linked under level 0 would have left level 1's
        // list before level 2 could join it.
        for (size_t k = levels.size(); k-- > 1;) {
            if (progress && !progress->Step())
                return false;
            LinkDepthLayer(levels[k], levels[k - 1], r);
        }
    }
    PrintElapsed(start, "Waterline Depth Link");
    if (progress)
        progress->MarkDone();
    return true;
}

bool LinkDepthLayer(Level& deeper, Level& upper, double r)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::shared_ptr<Profile>& u : upper.profiles) {
        if (u->next)
            continue;
        const double lenU = u->path.LengthXY();
        // Starts at or beyond r, so the test after the loop fails when no candidate was found.
        double bestDistance = 10.0 * r;
        size_t bestIndex = 0;
        double bestScore = -1.0;
        for (size_t j = 0; j < deeper.profiles.size(); ++j) {
            const Profile& l = *deeper.profiles[j];
            if (!l.box.IntersectsXY(u->box))
                continue;
            const double d = l.simplified.MaxDistanceXY(u->simplified, r);
            if (d > r)
                continue;
            // The lowest score wins: 0.5 apart with a shorter length of 10 scores 5 and beats 0.2
            // apart at 40, which scores 8. A tie keeps the earlier contour.
            const double score = d * std::min(l.path.LengthXY(), lenU);
            if (d < r && (bestScore < 0.0 || score < bestScore)) {
                bestDistance = d;
                bestIndex = j;
                bestScore = score;
            }
        }
        if (bestDistance < r) {
            u->next = deeper.profiles[bestIndex];
            // Out of the list, the contour cannot get a second parent, and BuildStacks starts no
            // stack of its own with it.
            deeper.profiles.erase(deeper.profiles.begin() + static_cast<std::ptrdiff_t>(bestIndex));
        }
    }
    PrintElapsed(start, "Depth Link Layer");
    return true;
}

// Says whether a is cut before b: higher first, then open before closed, then smaller area, then
// lower x and y of the box corner.
bool CompareStacks(const std::shared_ptr<Stack>& a, const std::shared_ptr<Stack>& b, bool containment)
{
    if (a->z > b->z)
        return true;
    if (b->z > a->z)
        return false;
    const bool aClosed = a->IsClosed(), bClosed = b->IsClosed();
    if (!aClosed && bClosed)
        return true;
    if (aClosed && !bClosed)
        return false;
    if (containment && aClosed && bClosed && a->box.IntersectsXY(b->box)) {
        // The inner contour goes first. Two that contain each other count as in order, so
        // OrderStacks does not keep swapping equal outlines.
        if (a->poly.Contains(b->poly))
            return b->poly.Contains(a->poly);
        return true;
    }
    const double aA = std::fabs(a->poly.GetArea()), aB = std::fabs(b->poly.GetArea());
    if (aA != aB)
        return aB > aA;
    if (b->box.min.x > a->box.min.x)
        return true;
    if (a->box.min.x > b->box.min.x)
        return false;
    return b->box.min.y > a->box.min.y;
}

void OrderStacks(std::vector<std::shared_ptr<Stack>>& stacks, const std::shared_ptr<bv::progress>& progress)
{
    if (stacks.empty())
        return;
    for (const std::shared_ptr<Stack>& s : stacks) {
        s->poly = clipper_poly2(s->path);
        s->box = s->path.GetBoundingBox();
    }
    // Containment is left out here: with overlapping boxes and neither contour inside the other,
    // each would come before the other, and std::sort needs a strict order.
    std::sort(stacks.begin(), stacks.end(),
              [](const std::shared_ptr<Stack>& a, const std::shared_ptr<Stack>& b) { return CompareStacks(a, b, false); });
    // Open stacks that tie on everything compare false both ways and can trade places pass after
    // pass, so the loop needs a cap.
    for (int pass = 0; pass < kMaxOrderPasses; ++pass) {
        bool moved = false;
        for (size_t j = 0; j < stacks.size(); ++j) {
            for (size_t k = j + 1; k < stacks.size(); ++k) {
                if (!CompareStacks(stacks[j], stacks[k], true)) {
                    std::shared_ptr<Stack> s = std::move(stacks[k]);
                    stacks.erase(stacks.begin() + static_cast<std::ptrdiff_t>(k));
                    stacks.insert(stacks.begin() + static_cast<std::ptrdiff_t>(j), std::move(s));
                    moved = true;
                }
            }
            if (progress && progress->IsCancelled())
                return;
        }
        if (!moved)
            return;
    }
}

void AddProfileChain(const std::shared_ptr<Profile>& profile, PathLinker& linker, double tolerance)
{
    for (Profile* p = profile.get(); p != nullptr; p = p->next.get()) {
        // The linker gets the path after this pass; the second one below must wait until then, as
        // its result serves the ordering in BuildStacks.
        p->path.Simplify(GetSimplifyToleranceFactor() * tolerance);
        if (p->path.points.size() > 1)
            linker.AddPath(p->path);
        p->path.Simplify(tolerance);
    }
}

bool BuildStacks(std::vector<Level>& levels, PathLinker& linker, double tolerance,
                 const std::shared_ptr<bv::progress>& progress, MoveList& moves)
{
    if (progress)
        progress->SetSteps(static_cast<int>(levels.size()));
    std::vector<std::shared_ptr<Stack>> all;
    for (size_t i = 0; i < levels.size(); ++i) {
        std::vector<std::shared_ptr<Stack>> stacks;
        for (const std::shared_ptr<Profile>& profile : levels[i].profiles) {
            linker.Clear();
            auto stack = std::make_shared<Stack>();
            AddProfileChain(profile, linker, tolerance);
            linker.Link();
            linker.Output(stack->moves);
            // Only the chain's head stands for the stack in the ordering, so a chain reaching down
            // several levels is placed at its top one.
            stack->path = profile->path;
            stack->z = stack->path.points.empty() ? 0.0 : stack->path.points.front().z;
            stack->level = static_cast<int>(i);
            stacks.push_back(std::move(stack));
        }
        OrderStacks(stacks, progress);
        if (progress && !progress->Step())
            return false;
        all.insert(all.end(), stacks.begin(), stacks.end());
    }
    if (progress) {
        if (progress->IsCancelled())
            return false;
        progress->MarkDone();
    }
    for (const std::shared_ptr<Stack>& s : all)
        moves.insert(moves.end(), s->moves.begin(), s->moves.end());
    return true;
}

} // namespace waterline
