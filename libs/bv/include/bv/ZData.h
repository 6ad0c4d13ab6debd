#pragma once

// The two raster templates of the system. CZData is a plain row-major grid
// whose accessors refuse a bad index with bv::Exception; dimensioned_data_map
// places one in the XY plane and answers a bad index with null or false, so
// that rasterisers can clip by simply writing.

#include <cmath>
#include <cstddef>
#include <vector>

#include "bv/Exception.h"

template <class T>
class CZData {
public:
    using reference = typename std::vector<T>::reference;
    using const_reference = typename std::vector<T>::const_reference;

    CZData() = default;
    CZData(int width, int height, T fill) { Resize(width, height, fill); }
    CZData(const CZData&) = default;
    CZData(CZData&&) noexcept = default;
    CZData& operator=(const CZData&) = default;
    CZData& operator=(CZData&&) noexcept = default;
    virtual ~CZData() = default;

    // Old contents never survive, not even at the same size: callers rely on a
    // resize being a clear.
    void Resize(int newWidth, int newHeight, T fill)
    {
        // A negative size would make the cell count disagree with the bounds
        // test; it is taken as an empty side.
        width = newWidth > 0 ? newWidth : 0;
        height = newHeight > 0 ? newHeight : 0;
        data.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    reference GetData(int x, int y)
    {
        Check(x, y, "CZData::GetData- x > Width or < 0", "CZData::GetData- y > Height or < 0");
        return data[Index(x, y)];
    }

    const_reference GetData(int x, int y) const
    {
        Check(x, y, "CZData::GetData- x > Width or < 0", "CZData::GetData const- y > Height or < 0");
        return data[Index(x, y)];
    }

    T GetValue(int x, int y) const { return GetData(x, y); }

    void SetData(int x, int y, T value)
    {
        Check(x, y, "CZData::SetData- x > Width or < 0", "CZData::SetData- y > Height or < 0");
        data[Index(x, y)] = value;
    }

    // Row y, its cells left to right, for loops that keep their columns inside
    // the grid themselves: only the row is checked.
    T* Row(int y)
    {
        CheckRow(y);
        return data.data() + Index(0, y);
    }
    const T* Row(int y) const
    {
        CheckRow(y);
        return data.data() + Index(0, y);
    }

private:
    void CheckRow(int y) const
    {
        if (y < 0 || y >= height)
            throw bv::Exception("CZData::Row- y > Height or < 0");
    }

    void Check(int x, int y, const char* xMessage, const char* yMessage) const
    {
        if (x < 0 || x >= width)
            throw bv::Exception(xMessage);
        if (y < 0 || y >= height)
            throw bv::Exception(yMessage);
    }

    // In 64 bits: an outline raster may hold more than 2^31 cells.
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }

    std::vector<T> data;
    int width = 0;
    int height = 0;
};

template <class T>
class dimensioned_data_map {
public:
    dimensioned_data_map() = default;
    dimensioned_data_map(const dimensioned_data_map&) = default;
    dimensioned_data_map(dimensioned_data_map&&) noexcept = default;
    dimensioned_data_map& operator=(const dimensioned_data_map&) = default;
    dimensioned_data_map& operator=(dimensioned_data_map&&) noexcept = default;
    virtual ~dimensioned_data_map() = default;

    bool Init(double newOriginX, double newOriginY, int width, int height, double newCellSize, T fill)
    {
        originX = newOriginX;
        originY = newOriginY;
        cellSize = newCellSize;
        grid.Resize(width, height, fill);
        return true;
    }

    int GetWidth() const { return grid.GetWidth(); }
    int GetHeight() const { return grid.GetHeight(); }
    double GetOriginX() const { return originX; }
    double GetOriginY() const { return originY; }
    double GetCellSize() const { return cellSize; }
    const CZData<T>& GetGrid() const { return grid; }
    T* Row(int j) { return grid.Row(j); }
    const T* Row(int j) const { return grid.Row(j); }

    bool InRange(int i, int j) const { return i >= 0 && i < grid.GetWidth() && j >= 0 && j < grid.GetHeight(); }

    T* GetCell(int i, int j) { return InRange(i, j) ? &grid.GetData(i, j) : nullptr; }
    const T* GetCell(int i, int j) const { return InRange(i, j) ? &grid.GetData(i, j) : nullptr; }

    bool SetCell(int i, int j, T value)
    {
        if (!InRange(i, j))
            return false;
        grid.SetData(i, j, value);
        return true;
    }

    // The nearest cell centre; a point halfway between two centres goes to the
    // higher index. Indices are written even when they fall outside the grid.
    bool WorldToCell(double x, double y, int& i, int& j) const
    {
        i = ToIndex((x - originX) / cellSize + 0.5);
        j = ToIndex((y - originY) / cellSize + 0.5);
        return InRange(i, j);
    }

    bool CellToWorld(int i, int j, double& x, double& y) const
    {
        x = originX + i * cellSize;
        y = originY + j * cellSize;
        return true;
    }

    // Only a strictly greater value is stored, so a NaN never enters a cell.
    void SetMax(int i, int j, T value)
    {
        T* cell = GetCell(i, j);
        if (cell && value > *cell)
            *cell = value;
    }

    // Far beyond any grid, yet small enough that the difference of two indices
    // still fits an int. Non-finite positions map here too.
    static constexpr int kFarIndex = (1 << 30) - 1;

private:
    // Converting a NaN or a huge double to int is undefined, so such positions
    // become an index far outside every grid.
    static int ToIndex(double v)
    {
        const double f = std::floor(v);
        if (!(f > -kFarIndex))
            return -kFarIndex;
        if (!(f < kFarIndex))
            return kFarIndex;
        return static_cast<int>(f);
    }

    CZData<T> grid;
    double originX = 0.0;
    double originY = 0.0;
    double cellSize = -1.0;
};
