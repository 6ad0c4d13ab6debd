/*
 * Turns a tool into the row a picker starts on, and the picked row back into a tool. Finding the
 * starting row can change the library, because a valid tool it lacks is added. The dialog sits in
 * one function-local static, empty until installed.
 */
#include "ToolPicker.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"

namespace {
ToolPickerDialog& InstalledPicker()
{
    static ToolPickerDialog dialog;
    return dialog;
}
}  // namespace

int ToolPickerInitialRow(CToolLibrary& library, const std::shared_ptr<CTool>& tool)
{
    const int own = library.IndexOf(tool);
    if (own >= 0 || !tool || !tool->IsValid())
        return own;
    const int same = library.FindIndex(tool);
    if (same >= 0)
        return same;
    // AddTool may refuse; -1 then makes ToolPickerResult hand back the caller's own tool.
    return library.AddTool(tool) ? library.IndexOf(tool) : -1;
}

std::shared_ptr<CTool> ToolPickerResult(const CToolLibrary& library, int row, std::shared_ptr<CTool> tool)
{
    if (library.IsValidIndex(row))
        return library.GetTool(row);
    return tool;
}

void SetToolPickerDialog(ToolPickerDialog dialog) { InstalledPicker() = std::move(dialog); }

int RunToolPickerDialog(wxWindow* parent, int initialRow)
{
    if (!InstalledPicker()) {
        spdlog::warn("No tool picker is installed; the tool stays as it was");
        return initialRow;
    }
    return InstalledPicker()(parent, initialRow);
}
