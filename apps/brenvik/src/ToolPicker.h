#pragma once
// The choice of a tool from the document's tool library: which row the picker
// starts on, and which tool the chosen row gives. The "Select Tool" dialog
// itself is the common dialogs' and is reached through one function.

#include <functional>
#include <memory>

class CTool;
class CToolLibrary;
class wxWindow;

// The row of that very tool object; else, for a valid tool, the first row the
// library finds the same; else the valid tool is added (not saved) and its new
// row is taken. -1 for an empty or invalid tool that is not in the library.
int ToolPickerInitialRow(CToolLibrary& library, const std::shared_ptr<CTool>& tool);
// The library's tool at the chosen row, or the given tool when the row holds none.
std::shared_ptr<CTool> ToolPickerResult(const CToolLibrary& library, int row, std::shared_ptr<CTool> tool);

// Shows the "Select Tool" dialog modally and returns its selected row: the
// initial row unless the user confirmed another.
using ToolPickerDialog = std::function<int(wxWindow* parent, int initialRow)>;
// The common dialogs install their picker here; null removes it.
void SetToolPickerDialog(ToolPickerDialog dialog);
// Without an installed picker nothing is shown and the initial row stays.
int RunToolPickerDialog(wxWindow* parent, int initialRow);
