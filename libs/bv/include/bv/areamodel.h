#pragma once
// A planar region held as its cross-sections with equally spaced rows
// (y = y0 + i * step) and columns (x = x0 + j * step). Each line holds the closed
// intervals ("spans") along it that lie inside the region.

#include <cstdint>
#include <vector>

class CPolyline;

struct span
{
    double s = 0.0; // start along the line (x on a row, y on a column)
    double e = 0.0;
    uint32_t line = 0; // index of the row or column holding the span
    float coord = 0.0f; // that line's y (row) or x (column)
    bool sVisited = false;
    bool eVisited = false;

    span() = default;
    span(double start, double end) : s(start), e(end) {}

    bool Contains(double v, double tol) const { return v >= s - tol && v <= e + tol; }
    bool Overlaps(const span& other, double tol) const
    {
        return Contains(other.s, tol) || Contains(other.e, tol) || other.Contains(s, tol) ||
               other.Contains(e, tol);
    }
    void Merge(const span& other);
    double Length() const { return e - s; }

    bool operator<(const span& other) const { return s < other.s; }
    bool operator==(const span& other) const { return s == other.s && e == other.e; }
};

class iarea_model
{
public:
    virtual ~iarea_model() = default;
    virtual bool InitRows(double xMin, double xMax, int rowCount, double step, double y0) = 0;
    virtual bool Init(double x0, double y0, int columnCount, int rowCount, double step) = 0;
    virtual bool IsValid() const = 0;
    virtual void AddFrame() = 0;
    virtual void AddRowSpan(int row, double s, double e) = 0;
    virtual void AddColumnSpan(int column, double s, double e) = 0;
    virtual void Offset(double radius) = 0;
    virtual void Invert() = 0;
    // Counter-clockwise outlines (islands) to first; clockwise or flat ones (outer
    // boundaries) to second. Both lists are appended to.
    virtual bool GetContours(std::vector<CPolyline>& first, std::vector<CPolyline>& second) = 0;
    virtual void StampDisc(double x, double y, double radius) = 0;
    virtual void Spare1(double a, double b, double c) = 0;
    virtual void Spare2(double a, double b, double c) = 0;

    // The name the roughing code uses for GetContours.
    bool GetPolylines(std::vector<CPolyline>& first, std::vector<CPolyline>& second)
    {
        return GetContours(first, second);
    }
};

class area_model : public iarea_model
{
public:
    area_model() = default;
    area_model(const area_model&) = default;
    area_model& operator=(const area_model&) = default;
    ~area_model() override = default;

    bool InitRows(double xMin, double xMax, int rowCount, double step, double y0) override;
    bool Init(double x0, double y0, int columnCount, int rowCount, double step) override;
    bool IsValid() const override { return step != 0.0; }
    void AddFrame() override;
    void AddRowSpan(int row, double s, double e) override;
    void AddColumnSpan(int column, double s, double e) override;
    void Offset(double radius) override;
    void Invert() override;
    bool GetContours(std::vector<CPolyline>& first, std::vector<CPolyline>& second) override;
    void StampDisc(double x, double y, double radius) override;
    void Spare1(double, double, double) override {}
    void Spare2(double, double, double) override {}

    // Clamps, sorts and merges every line, fills in line and coord, clears the visited flags.
    void SortAndMerge();
    int RowCount() const { return static_cast<int>(rows.size()); }
    int ColumnCount() const { return static_cast<int>(columns.size()); }
    // The first span of row line + 1, or the last of row line - 1, that overlaps
    // (touching counts); nullptr when there is none. The rows must be merged.
    span* NextRowOverlap(const span& current);
    span* PrevRowOverlap(const span& current);

    double step = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    std::vector<std::vector<span>> rows;
    std::vector<std::vector<span>> columns;
};

// True when c lies between a and b, ends included, in either order.
bool IsBetween(double a, double b, double c);
