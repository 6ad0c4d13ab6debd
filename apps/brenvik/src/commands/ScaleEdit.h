#pragma once
// The one undoable scaling of the model that the scale and size commands
// share: the checks before it and the steps after it.

#include <memory>
#include <optional>
#include <string>

class CBrenvikDoc;

// The factors the Scale dialog takes: the least one its field shows (four
// decimals) up to its inverse.
constexpr double kMinScaleFactor = 0.0001, kMaxScaleFactor = 10000.0;

// The message refusing a factor of zero or less, or one that is no finite
// number: the undo divides by the factors.
std::optional<std::wstring> ScaleFactorProblem(double sx, double sy, double sz);

// Scales model, stock and regions about the origin as one "Scale Geometry"
// record on the document's undo list, marks every operation for
// recalculation and updates the Undo menu. Undoing it gives back the stock
// object, both region lists, program zero with its anchors and the maximum
// depth exactly as they were; the model is scaled back. False, with nothing
// changed, when the factors are refused (the caller shows why).
bool ScaleDocumentUndoable(const std::shared_ptr<CBrenvikDoc>& doc, double sx, double sy, double sz);
