/*
 * Turns a model box and a stock box into sizes and margins per axis, absorbs edits to them, and
 * turns the result back into a box. On each axis the size equals the model plus the low and high
 * margins, and the size and margin edits each recompute the remaining figures to keep that so. The
 * same figures pass by reference through RunStockDialog, which uses an installed runner or the
 * real dialog.
 */
#include "StockValues.h"

#include <cmath>

#include "StockDialog.h"

namespace {

double Axis(const Point& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

StockDialogRunner& InstalledStockRunner()
{
    static StockDialogRunner runner;
    return runner;
}

}  // namespace

// A margin is positive where the stock reaches past the model. With the model from 0 to 100 and
// the stock from -5 to 110, the size is 115, the low margin 5 and the high margin 10.
StockValues StockValuesFrom(const BoundingBox& modelBox, const BoundingBox& stockBox, bool displayMM)
{
    StockValues values;
    values.displayMM = displayMM;
    for (int axis = 0; axis < 3; ++axis) {
        values.size[axis] = Axis(stockBox.GetSize(), axis);
        values.model[axis] = Axis(modelBox.GetSize(), axis);
        values.low[axis] = Axis(modelBox.GetMin(), axis) - Axis(stockBox.GetMin(), axis);
        values.high[axis] = Axis(stockBox.GetMax(), axis) - Axis(modelBox.GetMax(), axis);
    }
    return values;
}

// The high margins and the model sizes are not compared, so the answer holds for two sets of
// figures around the same model.
bool SameBlock(const StockValues& a, const StockValues& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.size[axis] != b.size[axis] || a.low[axis] != b.low[axis])
            return false;
    return true;
}

// Reverses the low margin of StockValuesFrom: a model minimum of 0 with a low margin of 5 puts the
// stock's corner at -5. The high margins are not read.
BoundingBox StockBoxFrom(const StockValues& values, const BoundingBox& modelBox)
{
    const Point low(modelBox.GetMin().x - values.low[0], modelBox.GetMin().y - values.low[1],
                    modelBox.GetMin().z - values.low[2]);
    return BoundingBox(low, low + Point(values.size[0], values.size[1], values.size[2]));
}

// Any uneven split is lost. For a model of 100, a size of 110 gives 5 on each side, and a size of
// 90 gives -5, a stock smaller than the model.
void StockSizeEdited(StockValues& values, int axis, double size)
{
    values.size[axis] = size;
    values.low[axis] = values.high[axis] = (size - values.model[axis]) / 2;
}

void StockMarginEdited(StockValues& values, int axis, bool high, double margin, bool fixedStock)
{
    values.fixedStock = fixedStock;
    double& edited = high ? values.high[axis] : values.low[axis];
    double& other = high ? values.low[axis] : values.high[axis];
    edited = margin;
    // Take a model of 100 in a stock of 120: with the stock fixed, a high margin of 15 leaves 5
    // for the low one. Without it, a low margin of 5 and a high of 15 make the size 120.
    if (fixedStock)
        other = values.size[axis] - edited - values.model[axis];
    else
        values.size[axis] = values.model[axis] + values.low[axis] + values.high[axis];
}

// The mean is taken from the arguments, not from the stored margins: 4 and 10 give 7 on both
// sides. The sum is unchanged, so the size still fits if the arguments were the axis's current
// margins.
void CentreStockAxis(StockValues& values, int axis, double low, double high)
{
    values.low[axis] = values.high[axis] = (low + high) / 2;
}

void FitStockToModel(StockValues& values)
{
    for (int axis = 0; axis < 3; ++axis) {
        values.size[axis] = values.model[axis];
        values.low[axis] = values.high[axis] = 0;
    }
}

double FieldLength(double parsed) { return std::isfinite(parsed) ? parsed : 0.0; }

void SetStockDialogRunner(StockDialogRunner runner) { InstalledStockRunner() = std::move(runner); }

bool RunStockDialog(StockValues& values)
{
    if (InstalledStockRunner())
        return InstalledStockRunner()(values);
    return RunRealStockDialog(values);
}
