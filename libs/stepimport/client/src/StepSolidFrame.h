#pragma once
// A solid's frame read as it comes, each piece into the mesh it becomes: its
// triangle count first, which bounds the frame's length with what the file
// can give its edges, then its triangles and its edges, each count checked
// against what is left of the frame and of the file before any room is made
// for what it counts, and the room made only as the bytes come. Anything else
// throws bv::WorkerSentNonsense.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bv/platform/WorkerProcess.h"
#include "stepimport/StepSolidMesh.h"

class StepSolidFrame : public bv::WorkerFrameTaker {
public:
    // The longest frame of a solid of that many triangles whose edges are
    // at most `linesMost` lines.
    static std::uint64_t MostBytes(std::uint64_t triangles, std::uint64_t linesMost);

    // A frame of `length` bytes, of at most `trianglesMost` triangles and
    // `linesMost` lines.
    void Begin(std::uint64_t length, std::uint64_t trianglesMost, std::uint64_t linesMost);
    std::span<char> Room(std::uint64_t left) override;
    void End() override;
    // The solid, once its frame has ended whole.
    StepSolidMesh Take();
    // What the solid still coming holds, as its bytes come.
    std::uint64_t HeldBytes() const { return held_; }

    // Its triangles and points come in rooms of about this size.
    static constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

private:
    enum class Step { TriangleCount, Triangles, LineCount, PointCount, Points, Done };
    void Settle(std::uint64_t left);
    void NextLine();
    template <class T>
    std::span<char> Piece(std::vector<T>& values, std::uint64_t total);

    StepSolidMesh mesh_;
    Step step_ = Step::Done;
    bool given_ = false;
    std::uint64_t length_ = 0;
    std::uint64_t trianglesMost_ = 0;
    std::uint64_t linesMost_ = 0;
    std::uint64_t count_ = 0;
    // The items the current vector is to hold, and where its last piece began.
    std::uint64_t total_ = 0;
    std::size_t pieceAt_ = 0;
    bool closedLines_ = false;
    std::uint64_t linesLeft_ = 0;
    std::uint64_t linesSeen_ = 0;
    std::uint64_t held_ = 0;
};
