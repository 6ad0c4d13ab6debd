#pragma once
// Joins an unordered set of net points (the level crossings of one height, or
// the valley bends) into contours, ordered chains a cutter can follow. The walk
// goes from point to point within a gap, preferring points that keep the
// material on the same side, that lie level with the current point and that
// continue the walk's direction.
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "bv/Point.h"
#include "camlib/ProjectedPoint.h"

// One chain per contour, in the order found.
using TracedContourList = std::vector<ProjectedPointChain>;

class MatSideTracer {
public:
    MatSideTracer();
    ~MatSideTracer();
    MatSideTracer(const MatSideTracer&) = delete;
    MatSideTracer& operator=(const MatSideTracer&) = delete;

    // Consumes input entirely and appends its contours to output. The result
    // is true when the first point of every contour had a neighbour within the
    // gap; it does NOT mean that every contour closed (a closed loop only shows
    // as a chain whose two ends lie close together). The contours are not
    // oriented: callers that need the material on one side turn them.
    // `stride`, when given, is called with the points taken so far and the
    // input's size every kStride points while the input is indexed (none
    // taken yet), once it is indexed, after every kStride points taken and
    // once all are: the tracer's progress and its cancel. Whatever it throws ends the
    // trace there and leaves this call, with input and output partly moved.
    using StrideHook = std::function<void(std::size_t taken, std::size_t total)>;
    static constexpr std::size_t kStride = 256;
    bool Trace(ProjectedPointChain& input, TracedContourList& output, double gap, const StrideHook& stride = {});
    // Copies the contours of the last trace into out.
    bool GetContours(TracedContourList& out) const;

    // The fixed horizontal unit vector of a crossing's or bend's kind code.
    static Point SideNormal(int kind);
    // True when the kind's direction lies to the left of d, straight ahead or
    // straight behind (ties count as left); d need not be a unit vector.
    static bool SideOf(int kind, Point d);

private:
    using Position = ProjectedPointChain::iterator;

    bool TraceContour(ProjectedPointChain& chain);
    bool TraceStep(ProjectedPointChain& chain, Point& q, Point d, bool& side);
    bool CollectInRange(const Point& q);
    void Take(ProjectedPointChain& chain, Position c, Point& q, bool& side);
    // Every point leaving the input, taken or passed over, counts.
    void CountTaken();
    void BuildIndex();
    void EraseInput(Position c);

    std::vector<Position> inRange_;
    TracedContourList* output_ = nullptr;
    ProjectedPointChain* input_ = nullptr;
    double gapSquared_ = 0.0;

    // A uniform grid of cells at least a gap wide over the input, so that a
    // range query reads the 3 x 3 cells around q instead of the whole input.
    // Cells hold input sequence numbers: candidates come out in input order.
    std::vector<std::vector<int>> cells_;
    std::vector<Position> bySeq_;
    std::vector<char> alive_;
    std::unordered_map<const ProjectedPoint*, int> seqOf_;
    std::vector<int> found_;
    const StrideHook* stride_ = nullptr;
    std::size_t taken_ = 0;
    std::size_t total_ = 0;
    double cellSize_ = 1.0;
    double x0_ = 0.0;
    double y0_ = 0.0;
    int nx_ = 1;
    int ny_ = 1;
};
