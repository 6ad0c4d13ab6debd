#pragma once
// What a 2-D drawing costs in memory on its way to a part, measured through
// the whole path with bench_drawing_part (the process's peak over what the
// drawing's text held, divided by the items of the largest real drawings:
// perforated panels, traced artwork, doubled lettering, CAD drawings of
// splines and lines), and the tally a reader keeps while it reads. The
// readers and the extrusion ask here and nowhere else; what this computer
// cannot hold is refused through RequireMemory with the need named, and
// everything smaller is read whole.
#include <cstddef>
#include <string_view>

namespace bv {

// One point a reader makes, held until the drawing's outlines are made: the
// point in its layer (24 bytes, lists grown by doubling), its copy while the
// pieces are simplified and joined, and the joining's end grid.
// PLACEHOLDER: measured below.
inline constexpr double kDrawingBytesPerReadPoint = 120.0;
// The DXF reader holds the whole file as groups (a code, a line, a number and
// the text) before it reads any entity.
inline constexpr double kDxfBytesPerFileByte = 4.0;
// nanosvg's parse of a file: the text copy and its paths of floats.
inline constexpr double kSvgBytesPerFileByte = 4.0;
// One point of the outlines through the extrusion: the tessellator's mesh,
// the cap and wall faces, the welded mesh object, its edges and the outlines
// kept at the bottom and the top.
inline constexpr double kExtrusionBytesPerPoint = 1500.0;
// Where two edges cross or touch: the vertices uncrossing adds, and the
// clipping's records of them.
inline constexpr double kExtrusionBytesPerContact = 1500.0;

// The outline points of the largest real drawing, traced artwork of 50,000
// small curves (bench_drawing_part blobs50k: PLACEHOLDER), with room. Not a
// bound on drawings: what a job of the part holds must open again.
inline constexpr std::size_t kLargestDrawingPoints = 4'000'000;

// The points a reader has made, and whether this computer holds what they
// cost. Once it does not, the reader keeps counting without keeping them, so
// that the refusal names the whole need.
class DrawingPointTally {
public:
    // `heldBytes`: what the reading holds besides the points (its text).
    explicit DrawingPointTally(double heldBytes = 0.0);

    // Counts the points; false once the drawing needs more than this computer
    // holds, when the caller drops them.
    bool Take(std::size_t points);
    // Whether that many more points would still be held.
    bool Holds(std::size_t morePoints) const;
    bool Over() const { return over_; }
    std::size_t Points() const { return points_; }
    double Bytes() const;
    // Throws (RequireMemory) naming the whole need when the points were not held.
    void Settle(std::string_view subject, std::string_view purpose) const;

private:
    double heldBytes_;
    std::size_t points_ = 0;
    bool over_ = false;
};

}  // namespace bv
