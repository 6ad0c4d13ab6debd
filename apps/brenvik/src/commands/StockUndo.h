#pragma once
// The undo record of a stock change made by the user. Undoing the stock alone
// would leave the maximum depth at the old stock's height (the depth follows
// every stock change) rather than the depth the user had; this record gives
// back the stock, the depth and program zero with its anchors as they were.

#include <memory>

#include "brenvik/Undo.h"

class CBrenvikDoc;
class CStock;

// Applies the stock and returns the record "SetStock".
std::shared_ptr<undo::bvUndo> SetStockKeepingJobUndoable(std::shared_ptr<CBrenvikDoc> doc,
                                                         std::shared_ptr<CStock> stock);
