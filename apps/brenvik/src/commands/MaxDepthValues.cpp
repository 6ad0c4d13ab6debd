/*
 * Measures two depths down from the top of a stock box, and sends each dialog request to an
 * installed runner or else the real dialog.
 */
#include "MaxDepthValues.h"

#include "dlgSetMaxDepth3.h"

namespace {

MaxDepthDialogRunner& MaxDepthRunner()
{
    static MaxDepthDialogRunner runner;
    return runner;
}

}  // namespace

double MiddleOfStockDepth(const BoundingBox& stock)
{
    // Stock from z -10 to 30 gives 30 - 20 / 2 = 20.
    return stock.GetMax().z - (stock.GetMax().z + stock.GetMin().z) / 2;
}

double BottomOfStockDepth(const BoundingBox& stock) { return stock.GetMax().z - stock.GetMin().z; }

void SetMaxDepthDialogRunner(MaxDepthDialogRunner runner) { MaxDepthRunner() = std::move(runner); }

bool RunMaxDepthDialog(MaxDepthValues& values)
{
    if (MaxDepthRunner())
        return MaxDepthRunner()(values);
    return RunRealMaxDepthDialog(values);
}
