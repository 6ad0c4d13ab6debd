/*
 * Bundles the three dialog scripts so that a test can hold them as one object and count dialogs
 * across all of them.
 */
#pragma once
// Scripted answers for the roughing, waterline and pencil dialogs.

#include "commands/OperationDialogKit.h"
#include "commands/PencilValues.h"
#include "commands/RoughValues.h"
#include "commands/WaterlineValues.h"
#include "operation_command_support.h"

using ScriptedRoughDialog = ScriptedDialog<RoughValues, SetDialogScript<RoughValues>>;
using ScriptedWaterlineDialog = ScriptedDialog<WaterlineValues, SetDialogScript<WaterlineValues>>;
using ScriptedPencilDialog = ScriptedDialog<PencilValues, SetDialogScript<PencilValues>>;

// All three scripted at once, each answering with `ok`.
struct ScriptedToolpath3dDialogs {
    // The scripts leave the values they are handed unchanged and return `ok`, captured by copy, so
    // the answer is fixed at construction.
    explicit ScriptedToolpath3dDialogs(bool ok = true)
        : rough([ok](RoughValues&) { return ok; }),
          waterline([ok](WaterlineValues&) { return ok; }),
          pencil([ok](PencilValues&) { return ok; })
    {
    }
    // Two rough entries and one pencil entry give 3.
    std::size_t Shown() const { return rough.shown.size() + waterline.shown.size() + pencil.shown.size(); }
    ScriptedRoughDialog rough;
    ScriptedWaterlineDialog waterline;
    ScriptedPencilDialog pencil;
};
