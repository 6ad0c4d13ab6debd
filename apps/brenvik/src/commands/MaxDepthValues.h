#pragma once
// The maximum depth dialog's working values and its two one-click depths,
// apart from any window. Lengths are millimetres.

#include <functional>

#include "bv/BoundingBox.h"

struct MaxDepthValues {
    BoundingBox stock;     // the job's stock box
    double depth = 0;      // how far below the stock top the job may cut
    bool displayMM = true;
};

// Half the stock's height, and the whole of it.
double MiddleOfStockDepth(const BoundingBox& stock);
double BottomOfStockDepth(const BoundingBox& stock);

// How the command shows its dialog; tests script it. True on OK.
using MaxDepthDialogRunner = std::function<bool(MaxDepthValues&)>;
void SetMaxDepthDialogRunner(MaxDepthDialogRunner runner);  // empty: the real dialog
bool RunMaxDepthDialog(MaxDepthValues& values);
