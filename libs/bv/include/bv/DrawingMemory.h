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
// point in its layer (24 bytes), its copy while the pieces are simplified
// and joined, and the joining's end grid. 50,000 circles read as 10 M points
// took some 260 MB to their outlines; twice that for lists grown by doubling.
inline constexpr double kDrawingBytesPerReadPoint = 48.0;
// The DXF reader holds the whole file as groups (a code, a line, a number and
// a text, 48 bytes) before it reads any entity, and a message for each entity
// it cannot read. The worst files make the most of both: a file of empty
// lines is a group every two bytes, and one of bare "0/LINE" records a group
// every four bytes and a message every seven. Measured through a read of such
// files from 0.5 to 8 MB: at most 27.2 bytes a file byte, with the text's own
// copy; vectors grown by doubling may take a few more.
inline constexpr double kDxfBytesPerFileByte = 32.0;
// nanosvg's parse of a file: the text's copy and its paths of doubles. The
// densest text is a path of tiny subpaths ("m2 0h1v1z", nine bytes for a
// path record and ten points of doubles, some 260 bytes; measured with the
// reader's own records 33 bytes a file byte); a cubic of some 40 bytes of
// text takes 48 bytes of doubles.
inline constexpr double kSvgBytesPerFileByte = 40.0;
// One path the SVG reader keeps besides its points: the outline's record in
// the lists it passes through, its block and the near-copy check's box and cell.
inline constexpr double kSvgBytesPerPath = 192.0;
// One point of the outlines through the extrusion: the tessellator's mesh,
// the cap and wall faces (four a point, 48 bytes each), the welded mesh
// object and the outlines kept at the bottom and the top. Where the caps are
// cut into pieces, the points the cuts add count as points too (known once
// they are cut). Measured at the process's peak past the edge triangle limit
// (where no edges are found): 366 bytes a point for 4,000 to 8,000 circles of
// some 1,500 points each (3 to 7 M points), 484 counted allocation by
// allocation for 400 circles of 1,024 points.
inline constexpr double kExtrusionBytesPerPoint = 640.0;
// One point's share of the edges found on the part's mesh (its polylines
// found, joined and kept with their identifiers), only where the part has
// fewer faces than the edge triangle limit. With it, counted allocation by
// allocation: some 950 bytes a point for slots side by side, 1,000 for
// concentric circles, 900 for tiny triangles besides what each outline costs.
inline constexpr double kExtrusionEdgeBytesPerPoint = 760.0;
// What one point of a part of so many points costs: its edges counted only
// where they are found.
double ExtrusionBytesPerPoint(std::size_t points);
// One outline through the extrusion besides its points: its copies' records
// and blocks, at the bottom and the top of the part too.
inline constexpr double kExtrusionBytesPerOutline = 1024.0;
// Where two edges cross: the vertex the tessellator adds, the cap triangles
// and walls around it. Measured: 2.2 KB a crossing for a lattice of 71 x 71
// bars (20,164 crossings, 51 MB at the peak with its points), less for 2,000
// letters drawn twice 1 mm apart. Edges that only touch or lie along one
// another cost nothing beyond their points: overlapping stretches cancel
// before the tessellator sees them, and an end on another edge adds no point.
inline constexpr double kExtrusionBytesPerCrossing = 4096.0;

// A corner of an outline beyond the edge angle (CountOutlineCorners), beside
// its point's share above: its sharp wall edge makes junctions of its ends, so
// the sides at the top and the bottom and the wall edge each become a chain
// of their own, kept as the mesh's polylines, joined, and as edges with their
// identifiers. Measured with a vent grille of slots 100 x 0.1 whose ends line
// up (four corners a slot, five edge chains a corner): 2.7 KB a corner for
// 250 slots, 1.8 KB for 2,000, with the weld's fixed tables.
inline constexpr double kPartEdgeBytesPerCorner = 3072.0;

// The outline points of the largest real drawing, traced artwork of 50,000
// small curves (bench_drawing_part blobs50k: 4,088,468), with room. Not a
// bound on drawings: the job of such a part must open again.
inline constexpr std::size_t kLargestDrawingPoints = 4'500'000;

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
