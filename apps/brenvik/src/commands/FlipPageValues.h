#pragma once
// The two pages of the quick-flip set-up as their caller sees them: the values
// each page is opened with and hands back on OK, lengths in millimetres. The
// pages change nothing in the document. Tests answer the pages through the
// runners; empty runners show the real dialogs.

#include <functional>
#include <memory>

#include "bv/Point.h"

class CTool;

// The stock page: the model's size is shown only; the stock's size is edited.
struct FlipStockValues {
    Point geometrySize{0, 0, 0};
    Point stockSize{0, 0, 0};
    bool displayMM = true;
};

// The operations page: the model's height above the stock's bottom and the
// facing and reference-edge passes with their tools (empty: none chosen).
struct FlipOpValues {
    double geometryOffset = 0;
    double faceDepth = 0;
    double edgeDistance = 0;
    double edgeDepth = 0;
    bool faceEnabled = false;
    bool edgeEnabled = false;
    bool displayMM = true;
    std::shared_ptr<CTool> faceTool;
    std::shared_ptr<CTool> edgeTool;
};

// Limits of the pages' lengths, both ends allowed.
constexpr double kFlipStockMaxMM = 2000.0, kFlipStockMaxInch = 60.0;
constexpr double kFlipOpMaxMM = 200.0, kFlipOpMaxInch = 8.0;

using FlipStockRunner = std::function<bool(FlipStockValues&)>;
using FlipOpRunner = std::function<bool(FlipOpValues&)>;
void SetFlipStockRunner(FlipStockRunner runner);
void SetFlipOpRunner(FlipOpRunner runner);
// True on OK, with the confirmed values; otherwise the values are left as they were.
bool RunFlipStockPage(FlipStockValues& values);
bool RunFlipOpPage(FlipOpValues& values);
