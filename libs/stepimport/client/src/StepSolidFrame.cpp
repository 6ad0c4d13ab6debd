/*
 * Rebuilds one meshed solid from a frame that arrives in pieces, checking each piece before the
 * next is asked for. The frame holds a triangle count and the triangles, then the open lines and
 * after them the closed ones, each group led by its line count and each line by its point count.
 * Begin sets the limits, the caller fills every span that Room gives, End demands that the frame
 * is complete, and Take hands the mesh over. Bytes are judged one call late: Settle checks the
 * last room filled when Room or End is next called.
 */
#include "StepSolidFrame.h"

#include <cmath>
#include <limits>
#include <utility>

#include "bv/platform/WorkerFrameReading.h"

namespace {

constexpr std::uint64_t kSolidCountBytes = sizeof(std::uint64_t);

// A solid's edges are its faces' edges, each a line through its face's
// boundary nodes: a face's nodes are at most its triangles and two, a node
// ends two lines at most, and a seam passes twice.
constexpr std::uint64_t kEdgePointsPerTriangle = 4;
constexpr std::uint64_t kEdgePointsPerLine = 8;

bool FinitePoint(const Pointf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool FiniteItem(const CFace2& face)
{
    return FinitePoint(face.v[0]) && FinitePoint(face.v[1]) && FinitePoint(face.v[2]) && FinitePoint(face.normal);
}
bool FiniteItem(const Pointf& p) { return FinitePoint(p); }

} // namespace

// Sums in 128 bits, so that large limits cannot wrap to a small bound, and clamps the result to
// 64. The three counts are those of the triangles, the open lines and the closed lines; each line
// adds one for its points.
std::uint64_t StepSolidFrame::MostBytes(std::uint64_t triangles, std::uint64_t linesMost)
{
    using Wide = unsigned __int128;
    const Wide points = kEdgePointsPerTriangle * Wide(triangles) + kEdgePointsPerLine * Wide(linesMost);
    const Wide most = 3 * kSolidCountBytes + Wide(triangles) * sizeof(CFace2) + Wide(linesMost) * kSolidCountBytes +
                      points * sizeof(Pointf);
    return most > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(most);
}

void StepSolidFrame::Begin(std::uint64_t length, std::uint64_t trianglesMost, std::uint64_t linesMost)
{
    mesh_ = {};
    step_ = Step::TriangleCount;
    given_ = false;
    length_ = length;
    trianglesMost_ = trianglesMost;
    linesMost_ = linesMost;
    closedLines_ = false;
    linesLeft_ = linesSeen_ = 0;
    held_ = 0;
}

template <class T>
std::span<char> StepSolidFrame::Piece(std::vector<T>& values, std::uint64_t total)
{
    pieceAt_ = values.size();
    // Whole items only, and at least one even if an item is larger than kPieceBytes. The
    // subtraction cannot wrap, as Settle leaves the step once the vector holds total items.
    const std::uint64_t items = std::min<std::uint64_t>(total - pieceAt_, std::max<std::size_t>(1, kPieceBytes / sizeof(T)));
    values.resize(pieceAt_ + static_cast<std::size_t>(items));
    held_ += items * sizeof(T);
    return {reinterpret_cast<char*>(values.data() + pieceAt_), static_cast<std::size_t>(items) * sizeof(T)};
}

std::span<char> StepSolidFrame::Room(std::uint64_t left)
{
    Settle(left);
    given_ = true;
    switch (step_) {
    case Step::TriangleCount:
    case Step::LineCount:
    case Step::PointCount:
        if (left < kSolidCountBytes)
            bv::WorkerLied("a solid that ended too soon");
        return {reinterpret_cast<char*>(&count_), sizeof count_};
    case Step::Triangles: return Piece(mesh_.triangles, total_);
    case Step::Points: return Piece((closedLines_ ? mesh_.closed : mesh_.open).back().points, total_);
    case Step::Done: break;
    }
    bv::WorkerLied("a solid frame longer than what it holds");
}

void StepSolidFrame::End()
{
    // With nothing left to come, a last count that still promises items fails here, while a closed
    // line count of 0 reaches Done.
    Settle(0);
    if (step_ != Step::Done)
        bv::WorkerLied("a solid that ended too soon");
}

StepSolidMesh StepSolidFrame::Take()
{
    // The bytes leave this object's tally with the mesh; StepFrameReader::SolidCame counts them
    // from then on.
    held_ = 0;
    return std::exchange(mesh_, {});
}

// The room last given has been filled, `left` bytes of the frame still to come.
void StepSolidFrame::Settle(std::uint64_t left)
{
    if (!given_)
        return;
    // Each room is judged once; after Begin there is none yet, so the first Room call checks
    // nothing.
    given_ = false;
    switch (step_) {
    case Step::TriangleCount:
        if (count_ == 0)
            bv::WorkerLied("a solid of no triangles");
        if (count_ > trianglesMost_)
            bv::WorkerLied("more triangles than the import takes");
        // Tighter than the bound known before the frame began, which had to allow for
        // trianglesMost_ rather than the real count.
        if (length_ > MostBytes(count_, linesMost_))
            bv::WorkerLied("a solid frame longer than its triangles and the file's edges make");
        // Dividing avoids the overflow that multiplying a huge count could cause. It must come
        // before the reserve, and it also keeps every later piece within the bytes left.
        if (count_ > left / sizeof(CFace2))
            bv::WorkerLied("a count past the frame's end");
        total_ = count_;
        // Room in the address space only: its pages are taken as the
        // triangles come.
        mesh_.triangles.reserve(static_cast<std::size_t>(total_));
        step_ = Step::Triangles;
        return;
    case Step::Triangles:
        for (std::size_t i = pieceAt_; i < mesh_.triangles.size(); ++i)
            if (!FiniteItem(mesh_.triangles[i]))
                bv::WorkerLied("a triangle of no finite corners");
        if (mesh_.triangles.size() == total_)
            step_ = Step::LineCount;
        return;
    case Step::LineCount:
        if (count_ > left / kSolidCountBytes)
            bv::WorkerLied("a count past the frame's end");
        // Open and closed lines share one limit: with 10 allowed, 6 open ones leave 4 closed.
        // linesSeen_ never passes linesMost_, so the subtraction cannot wrap.
        if (count_ > linesMost_ - linesSeen_)
            bv::WorkerLied("more edges than the file holds");
        linesSeen_ += count_;
        linesLeft_ = count_;
        NextLine();
        return;
    case Step::PointCount: {
        if (count_ > left / sizeof(Pointf))
            bv::WorkerLied("a count past the frame's end");
        auto& lines = closedLines_ ? mesh_.closed : mesh_.open;
        lines.emplace_back();
        held_ += 2 * sizeof(CPolylinef);
        total_ = count_;
        lines.back().points.reserve(static_cast<std::size_t>(total_));
        // A line of no points has no room to fill. Were it the last, waiting in Points would keep
        // End from finding Done.
        if (total_ > 0)
            step_ = Step::Points;
        else
            NextLine();
        return;
    }
    case Step::Points: {
        const auto& points = (closedLines_ ? mesh_.closed : mesh_.open).back().points;
        for (std::size_t i = pieceAt_; i < points.size(); ++i)
            if (!FiniteItem(points[i]))
                bv::WorkerLied("an edge of no finite points");
        if (points.size() == total_)
            NextLine();
        return;
    }
    case Step::Done: return;
    }
}

// Also called right after a line count, so a count of 0 falls through to the next group. Two open
// lines and no closed one give PointCount twice, then LineCount, then Done.
void StepSolidFrame::NextLine()
{
    if (linesLeft_ > 0) {
        --linesLeft_;
        step_ = Step::PointCount;
        return;
    }
    if (!closedLines_) {
        closedLines_ = true;
        step_ = Step::LineCount;
        return;
    }
    step_ = Step::Done;
}
