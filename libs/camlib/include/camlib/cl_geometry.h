#pragma once
// The machining target of a setup as cutter-location primitives, sorted into
// a regular XY grid of buckets, answering the drop-cutter question. Only the
// cells that hold something are kept, so the cells can follow the size of the
// primitives where a stray one far away makes the model's box far larger than
// what it holds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/FirstTouchAllocator.h"
#include "bv/ZData.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/cl_object.h"

namespace bv {

class progress;

class cl_geometry : public cam::DropCutterTarget {
public:
    // A bucket entry with what a query checks before it reads the
    // primitive: its top and its extent in XY. Laid out next to each other,
    // these let a query pass over most entries without following the id.
    struct scan_t {
        int id;
        float maxZ;
        float x0, x1, y0, y1;
    };
    struct bucket_t {
        std::vector<int> pointIds;
        std::vector<int> lineIds;
        std::vector<int> triangleIds;
        // The same lists, entry for entry.
        std::vector<scan_t> pointScan;
        std::vector<scan_t> lineScan;
        std::vector<scan_t> triangleScan;
        // The highest top and the XY extent of every entry above: a query
        // that would pass over each of them passes over the cell at once.
        scan_t all{};
    };
    struct steep_t {
        Point a, b, c;
    };
    // A model's primitives run to hundreds of megabytes.
    template <class T>
    using prim_list = std::vector<T, FirstTouchAllocator<T>>;

    // Sizes the grid for the box and about count primitives; cells are kept
    // no smaller than a fifth of toolSize when it is positive. Build makes the
    // cells smaller where the facets are far smaller than such cells (the box
    // being mostly empty). Throws bv::Exception for a box that is not finite.
    static std::shared_ptr<cl_geometry> Create(const BoundingBox& box, int count, double tolerance, double toolSize,
                                               bool keep);

    // Room for this many more of each kind, so that a large model's lists
    // are not copied as they grow; a kind given 0 is left alone.
    // Each kind has a list of its own: points, lines (AddLine) and facets
    // (AddFacet) may be reserved and added on three threads at once.
    void Reserve(std::size_t points, std::size_t lines, std::size_t triangles);
    // A facet with its edges and corners (a vertical facet: two edges down
    // from its highest corner, and the corners).
    // Every add throws std::bad_alloc when memory runs out: a grid missing
    // part of its model must not pass for the whole one.
    void AddTriangle(const Point& a, const Point& b, const Point& c, int flag);
    // The facet alone.
    void AddFacet(const Point& a, const Point& b, const Point& c, int flag);
    bool AddPoint(const Point& p, const Point& normal, int flag, bool extra);
    // False for ends that coincide, in doubles or once narrowed to floats.
    bool AddLine(const Point& a, const Point& b, const Point& normal, int flag, bool extra);
    // AddPoint, AddLine or AddFacet for items 0, 1, ... count - 1 in turn,
    // the primitives made on the workers and kept in item order. A source
    // answers false for an item to leave out. Points and facets step the
    // progress once an item. False when the progress is cancelled; what was
    // added by then is not all of it.
    using PointSource = std::function<void(std::size_t item, Point& p, Point& normal)>;
    using LineSource = std::function<bool(std::size_t item, Point& a, Point& b, Point& normal)>;
    using FacetSource = std::function<bool(std::size_t item, Point& a, Point& b, Point& c)>;
    bool AddPoints(std::size_t count, const PointSource& source, int flag, const std::shared_ptr<progress>& progress);
    bool AddLines(std::size_t count, const LineSource& source, int flag, const std::shared_ptr<progress>& progress);
    bool AddFacets(std::size_t count, const FacetSource& source, int flag, const std::shared_ptr<progress>& progress);
    // Fills and sorts the buckets; once only. False when cancelled while
    // filing (a later Build starts over); a cancel while sorting leaves the
    // grid built with some lists unsorted.
    bool Build(std::shared_ptr<progress> progress);

    bool DropCutter(ProjectedPoint& point, const cl_cutter& cutter, int flag) const override;

    // The entries a drop could read anywhere near one short segment in plan,
    // copied in the order a drop reads them: the many drops made along a
    // chord then read a few hundred entries each rather than every entry of
    // the cells around them. Kept by the caller and filled again for each
    // segment; one per thread.
    struct near_t {
        struct cell_t {
            int i, j;
            scan_t all;
            // Where the cell's entries of each kind begin in the lists below.
            std::uint32_t points, lines, triangles;
        };
        // One kind's entries. The room is kept from segment to segment and
        // written past the entries kept: an entry is copied before it is
        // judged, and the judgement only moves the count on. Within a cell
        // the judgements go either way at random, and a branch on each costs
        // more than the copy.
        struct copied_t {
            std::vector<scan_t> room;
            std::uint32_t size = 0;
        };
        std::vector<cell_t> cells;
        copied_t points, lines, triangles;
        // The disc in plan whose drops the copy answers, how far from its
        // middle their axes may stand, the lowest start height and the
        // largest cutter offset it was made for.
        double x = 0.0, y = 0.0, radius = -1.0, along = 0.0;
        float lowest = 0.0f, offset = 0.0f;
        // For round tips no larger than ball whose ball part reaches no
        // lower than ballTop: the copy leaves out what such a tip stands
        // clear of from anywhere along the segment (0: it keeps it).
        double ball = 0.0, ballTop = 0.0;
    };
    // Fills near for drops of cutters no wider and of no higher offset than
    // widest, or than widest narrowed by up to `narrowing` all round, with
    // their axis on the segment from a to b in plan and their tip starting
    // no lower than lowest.
    void Gather(near_t& near, const Point& a, const Point& b, const cl_cutter& widest, double narrowing,
                double lowest) const;
    // DropCutter with flag 0, reading what near holds; exactly DropCutter's
    // answer, which it gives itself for a drop near was not made for.
    bool DropCutter(const near_t& near, ProjectedPoint& point, const cl_cutter& cutter) const;

    // Companion primitives at horizontal distance d on both sides of every
    // steep facet, for as long as one run needs them.
    bool AddVerticalSurfaces(double distance, std::shared_ptr<progress> progress);
    void RemoveVerticalSurfaces();

    int GetMemoryUse() const;

    // Inspection.
    int GetColumns() const { return columns_; }
    int GetRows() const { return rows_; }
    double GetCellX() const { return cellX_; }
    double GetCellY() const { return cellY_; }
    bool IsBuilt() const { return built_; }
    // The bucket of a cell (an empty one for a cell that holds nothing).
    const bucket_t& GetBucket(int i, int j) const;
    // The cells that hold anything, and the most triangles one holds.
    std::size_t GetFilledCells() const { return store_.size(); }
    std::size_t GetMostTrianglesInACell() const;
    const prim_list<cl_obj_point>& GetPoints() const { return points_; }
    const prim_list<cl_line>& GetLines() const { return lines_; }
    const prim_list<cl_triangle>& GetTriangles() const { return triangles_; }
    const std::vector<steep_t>& GetSteepTriangles() const { return steepTriangles_; }
    void CellOf(double x, double y, int& i, int& j) const;
    void CellRange(const BoundingBox& box, int& i0, int& i1, int& j0, int& j1) const;

private:
    cl_geometry() = default;

    // The cells a primitive may touch, corners included.
    struct cell_span {
        int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    };
    cell_span SpanOf(const cl_obj_point& point) const;
    cell_span SpanOf(const cl_line& line) const;
    cell_span SpanOf(const cl_triangle& triangle) const;
    // Files primitives from `first` on under every cell they overlap, on the
    // workers; false when the progress was cancelled.
    template <class T>
    bool FileAll(int first, const prim_list<T>& prims, std::vector<int> bucket_t::*ids,
                 const std::shared_ptr<progress>& progress);
    bool EnterPoints(int first, const std::shared_ptr<progress>& progress);
    bool EnterLines(int first, const std::shared_ptr<progress>& progress);
    void ClearBuckets();
    void SortBuckets(const std::shared_ptr<progress>& progress);
    int ClampIndex(double v, int count) const;
    // Smaller cells for facets far smaller than the cells the box gave.
    void FitCellsToFacets();
    // The place in cells_ of the first filled cell of row j at column i or after.
    std::size_t FirstCellFrom(int i, int j) const;
    void InsertRange(const BoundingBox& box, int& i0, int& i1, int& j0, int& j1) const;
    bool CellContains(int i, int j, const cl_object& primitive) const;
    // A drop through the cells forEachCell hands to the visitor it is given.
    template <class ForEachCell>
    bool DropThrough(ProjectedPoint& point, const cl_cutter& cutter, int flag, const ForEachCell& forEachCell) const;
    // Whether near answers a drop of the cutter at point exactly.
    static bool Answers(const near_t& near, const ProjectedPoint& point, const cl_cutter& cutter);
    // The primitives AddLine and AddFacet would add, into the lists given.
    bool MakeLine(const Point& a, const Point& b, const Point& normal, int flag, bool extra,
                  prim_list<cl_line>& into) const;
    static void MakeFacet(const Point& a, const Point& b, const Point& c, int flag, prim_list<cl_triangle>& into,
                          std::vector<steep_t>& steep);

    std::vector<steep_t> steepTriangles_;
    prim_list<cl_obj_point> points_;
    prim_list<cl_line> lines_;
    prim_list<cl_triangle> triangles_;
    // The filled cells by row, then column, each with its bucket in store_.
    struct cell_ref {
        int j, i;
        std::uint32_t bucket;
    };
    std::vector<cell_ref> cells_;
    std::vector<bucket_t> store_;
    int columns_ = 1;
    int rows_ = 1;
    double toolSize_ = 0.0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double cellX_ = 1.0;
    double cellY_ = 1.0;
    double tolerance_ = 0.0;
    bool built_ = false;
    // Every bucket list sorted, highest first (a cancel while sorting leaves
    // some as they were filed).
    bool sorted_ = false;
    bool keep_ = false;
};

} // namespace bv
