#pragma once
// The hole benchmarks' models: a plate made by the tests' generator and,
// beside it, a fine wavy sheet that brings the model to the triangle count
// asked for. The sheet has no rims, so it adds work without adding holes.

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "HolePlateMesh.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"

inline std::shared_ptr<CPolygonModel2> PaddedHolePlate(const PlateLayout& layout, std::size_t triangles)
{
    auto model = std::make_shared<CPolygonModel2>();
    auto plate = WeldTriangles(kPolygonPart, HolePlateMesh(layout));
    const std::size_t rest = triangles > plate->GetTriangleCount() ? triangles - plate->GetTriangleCount() : 0;
    model->AddObject(plate);

    const auto n = static_cast<std::size_t>(std::sqrt(rest / 2.0)) + 1;
    std::vector<CFace2> sheet;
    sheet.reserve(2 * n * n);
    const double step = 100.0 / n;
    const auto at = [&](std::size_t i, std::size_t j) {
        const double x = layout.x1 + 10 + i * step, y = j * step;
        return Point(x, y, 5 + std::sin(x * 0.2) * std::cos(y * 0.2));
    };
    for (std::size_t i = 0; i < n && sheet.size() < rest; ++i)
        for (std::size_t j = 0; j < n && sheet.size() < rest; ++j) {
            sheet.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), Point(0, 0, 1));
            sheet.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), Point(0, 0, 1));
        }
    model->AddObject(MakePolygonObject(kPolygonPart, sheet));
    return model;
}
