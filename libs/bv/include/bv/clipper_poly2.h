#pragma once
// A set of closed outlines in integer coordinates (millimetres x 1000), with the
// Boolean operations, offsets and cleaning of the Clipper library.

#include <clipper.hpp>

#include <cstddef>
#include <vector>

class CPolyline;
class CPolylinef;
class CPolyline2d;

class clipper_poly2
{
public:
    // One integer unit is 0.001 mm. Coordinates are truncated toward zero on the
    // way in (callers rely on truncation, not rounding).
    static constexpr double Scale = 1000.0;

    // How the first outline lies relative to the second.
    enum Placement
    {
        Overlapping = 0,
        Separate = 1,
        FirstInsideSecond = 2,
        SecondInsideFirst = 3,
        Same = 4
    };

    // Walks the paths as closed CPolyline2d values.
    class iterator
    {
    public:
        iterator(const clipper_poly2* set, int index) : set_(set), index_(index) {}
        bool operator==(const iterator& other) const { return index_ == other.index_; }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }
        iterator& operator++()
        {
            ++index_;
            return *this;
        }
        CPolyline2d operator*() const;

    private:
        const clipper_poly2* set_;
        int index_;
    };

    clipper_poly2() = default;
    clipper_poly2(const clipper_poly2&) = default;
    clipper_poly2(clipper_poly2&&) noexcept = default;
    clipper_poly2(const CPolyline& outline);
    clipper_poly2(const CPolyline2d& outline);
    explicit clipper_poly2(const ClipperLib::Path& path);
    clipper_poly2& operator=(const clipper_poly2&) = default;
    clipper_poly2& operator=(clipper_poly2&&) noexcept = default;

    bool AddPolyline(const CPolyline& outline, bool hole);
    bool AddPolyline(const CPolyline2d& outline, bool hole);

    // Path i, closed by a copy of its first point when it has more than 2 points.
    // False, leaving the output untouched, when i is not a path index.
    bool GetPolyline(int i, CPolyline& out, bool& hole) const;
    bool GetPolyline(int i, CPolyline& out) const; // z set to 0
    bool GetPolyline(int i, CPolyline2d& out, bool& hole) const;
    bool GetPolyline(int i, CPolyline2d& out) const;

    void Clear() { paths.clear(); }
    int Size() const { return static_cast<int>(paths.size()); }
    bool IsEmpty() const { return paths.empty(); }
    void Swap(clipper_poly2& other) noexcept { paths.swap(other.paths); }

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, Size()); }

    // Scaled paths; without a hole flag the path runs counter-clockwise.
    // Throw bv::Exception for a coordinate that is not finite or out of the library's range.
    static ClipperLib::Path PolylineToPath(const CPolyline& outline);
    static ClipperLib::Path PolylineToPath(const CPolyline2d& outline);
    static ClipperLib::Path PolylineToPath(const CPolyline& outline, bool hole);
    static ClipperLib::Path PolylineToPath(const CPolyline2d& outline, bool hole);
    static CPolyline PathToPolyline(const ClipperLib::Path& path, bool close);
    static CPolyline2d PathToPolyline2d(const ClipperLib::Path& path, bool close);
    static CPolyline2d PathToClosedPolyline2d(const ClipperLib::Path& path, bool& hole);

    // Signed areas in integer units squared (1e6 per square millimetre).
    double GetArea() const;
    double GetArea(int i) const; // 0 when i is not a path index
    bool IsClean() const;

    bool Contains(const clipper_poly2& other) const;   // other minus this is empty
    bool Intersects(const clipper_poly2& other) const; // intersection has a path
    bool Equals(const clipper_poly2& other) const;     // exclusive-or has no path

    // Tags the Z of a's points 1 and b's 2 (the caller's paths change).
    static Placement GetOrientation(ClipperLib::Path& a, ClipperLib::Path& b);
    static Placement GetOrientation(const CPolyline2d& a, const CPolyline2d& b, bool testBounds);
    static Placement GetOrientation(const CPolyline& a, const CPolyline& b, bool testBounds);

    clipper_poly2 Union(const clipper_poly2& other) const;
    clipper_poly2 Intersection(const clipper_poly2& other) const;
    clipper_poly2 Difference(const clipper_poly2& other) const; // this minus other
    clipper_poly2 Xor(const clipper_poly2& other) const;
    static clipper_poly2 Union(const CPolyline& a, const CPolyline& b);
    static clipper_poly2 Union(const CPolyline2d& a, const CPolyline2d& b);
    static clipper_poly2 Intersection(const CPolyline& a, const CPolyline& b);
    static clipper_poly2 Intersection(const CPolyline2d& a, const CPolyline2d& b);
    static clipper_poly2 Xor(const CPolyline& a, const CPolyline& b);
    static clipper_poly2 Xor(const CPolyline2d& a, const CPolyline2d& b);

    clipper_poly2 Clean() const;
    void Simplify();
    static clipper_poly2 Simplify(const CPolyline& outline);
    static clipper_poly2 Simplify(const CPolyline2d& outline);
    clipper_poly2 GetOuters() const;

    // The piece of largest absolute area of a cleaned, simplified outline.
    static clipper_poly2 LargestPiece(const CPolyline& outline);
    static clipper_poly2 LargestPiece(const CPolyline2d& outline);
    // The union of the pieces (holes filled) of at least minArea square millimetres.
    static clipper_poly2 UnitePieces(const CPolyline& outline, double minArea);
    static clipper_poly2 CleanLargest(const CPolyline& outline) { return LargestPiece(outline); }
    static clipper_poly2 CleanPieces(const CPolyline& outline, double minArea) { return UnitePieces(outline, minArea); }

    // Every path offset by d millimetres with round joins; positive d grows outers.
    clipper_poly2 Offset(double d) const;
    // The pieces of an open polyline inside the set.
    std::vector<CPolyline2d> ClipPolylines(const CPolyline2d& open) const;

    // Offsets one closed outline taken as an outer whatever its direction:
    // positive d shrinks it. Appends to out; CPolylinef results lie at the lowest z of the input.
    static bool InsetPolyline(const CPolyline2d& outline, std::vector<CPolyline2d>& out, double d);
    static bool InsetPolyline(const CPolylinef& outline, std::vector<CPolylinef>& out, double d);

    ClipperLib::Paths paths;
};

// The name the machining setup uses for InsetPolyline.
bool OffsetPolyline(const CPolylinef& outline, std::vector<CPolylinef>& out, double d);

// Clipper built without its Z member would silently break the layout every caller assumes.
static_assert(sizeof(ClipperLib::IntPoint) == 24, "Clipper must be built with use_xyz");
