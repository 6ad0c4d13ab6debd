#pragma once
// Where a quick-flip job puts its two stocks, program zeros and depths, as
// plain arithmetic on boxes. All lengths are millimetres.
//
// The top stock is the block the user entered, centred on the part in X and Y
// with its bottom `geometryOffset` below the part. The bottom stock is what is
// left after the top setup faced `faceDepth` off its top and cut
// `edgeDistance` off each side in X and Y; it is machined turned over about X.

#include <optional>
#include <string>

#include "bv/BoundingBox.h"
#include "bv/Matrix.h"

struct QuickFlipSettings {
    double faceDepth = 0;
    double edgeDistance = 0;
    double edgeDepth = 0;
    double geometryOffset = 0;
};

struct QuickFlipLayout {
    BoundingBox top;
    BoundingBox bottom;
    ProgramZero topZero;
    ProgramZero bottomZero;
    double topDepth = 0;
    double bottomDepth = 0;
};

// The entered block centred on the part's box on all three axes.
BoundingBox CentredStockBox(const BoundingBox& part, const Point& stockSize);
QuickFlipLayout LayOutQuickFlip(const BoundingBox& part, const Point& stockSize, const QuickFlipSettings& settings);
// Why the values would leave no bottom stock (an edge distance of half the
// block's width or depth, or a facing depth of its thickness), or nothing.
std::optional<std::wstring> QuickFlipProblem(const Point& stockSize, const QuickFlipSettings& settings);

// The page's starting lengths on a job that already is a quick-flip job: the
// edge distance from the entered block against the bottom stock, the offset
// and facing depth from the earlier top stock, so the values entered before
// come back.
QuickFlipSettings RerunSettings(const BoundingBox& part, const BoundingBox& centredTop, const BoundingBox& earlierTop,
                                const BoundingBox& bottom);
