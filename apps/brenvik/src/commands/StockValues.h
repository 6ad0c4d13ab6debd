#pragma once
// The stock dialog's figures and how an edit of one of them is absorbed by the
// others, apart from any window so the rules are the same on and off screen.
// Lengths are millimetres; axes are 0 X, 1 Y, 2 Z.

#include <functional>

#include "bv/BoundingBox.h"

struct StockValues {
    double size[3] = {0, 0, 0};   // the stock block's edges
    double model[3] = {0, 0, 0};  // the model's box; never edited
    double low[3] = {0, 0, 0};    // left, front, bottom margin
    double high[3] = {0, 0, 0};   // right, back, top margin
    bool fixedStock = false;
    bool displayMM = true;
};

// The figures of a stock box around a model box; the fixed-stock flag cleared.
StockValues StockValuesFrom(const BoundingBox& modelBox, const BoundingBox& stockBox, bool displayMM);
// Both describe the same block, to the bit: the sizes and the low margins place it.
bool SameBlock(const StockValues& a, const StockValues& b);
// The block the figures describe: placed by the low margins, sized by the sizes.
BoundingBox StockBoxFrom(const StockValues& values, const BoundingBox& modelBox);

// A size edit: both margins of the axis share the difference to the model.
void StockSizeEdited(StockValues& values, int axis, double size);
// A margin edit (high: the right, back or top one). With the fixed-stock flag
// the opposite margin absorbs it; without, the stock grows.
void StockMarginEdited(StockValues& values, int axis, bool high, double margin, bool fixedStock);
// Both margins of the axis become their mean; the size stays.
void CentreStockAxis(StockValues& values, int axis, double low, double high);
// The stock equal to the model's box.
void FitStockToModel(StockValues& values);

// A length read from a field: text without digits, and a number too large to
// hold, count as 0.
double FieldLength(double parsed);

// How the command shows its dialog; tests script it. True on OK.
using StockDialogRunner = std::function<bool(StockValues&)>;
void SetStockDialogRunner(StockDialogRunner runner);  // empty: the real dialog
bool RunStockDialog(StockValues& values);
