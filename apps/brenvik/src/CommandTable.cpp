/*
 * Lists the program's commands as constant rows and turns the rows into live objects at start-up.
 * A row holds the address of a CommandObject function, so the table alone builds nothing;
 * RegisterCommands calls those functions, and each constructed command then enters the registry of
 * Command.cpp by itself. The name and the flags in a row are not handed to the object: the
 * command's class gives its own answers, and the two must be kept in agreement by hand. Changing a
 * flag here alone does not change what the command answers.
 */
#include "CommandTable.h"

#include "commands/CMDAddDefaultTools.h"
#include "commands/CMDAppend.h"
#include "commands/CMDAreaToMachine.h"
#include "commands/CMDArrange.h"
#include "commands/CMDCapHoles.h"
#include "commands/CMDCheckForUpdate.h"
#include "commands/CMDCutoutToolpath.h"
#include "commands/CMDDefaultUnits.h"
#include "commands/CMDDefineBoundary.h"
#include "commands/CMDDefineStock2.h"
#include "commands/CMDDeleteToolpath.h"
#include "commands/CMDDrill.h"
#include "commands/CMDEditToolpath.h"
#include "commands/CMDExtrude2D.h"
#include "commands/CMDFacingToolpath.h"
#include "commands/CMDFeatureRecognition.h"
#include "commands/CMDFinishing3dToolpath.h"
#include "commands/CMDFitToWindow.h"
#include "commands/CMDGeometryProps.h"
#include "commands/CMDInspectToolpath.h"
#include "commands/CMDListTools.h"
#include "commands/CMDMoveSupports.h"
#include "commands/CMDNoFileLoaded.h"
#include "commands/CMDOpen.h"
#include "commands/CMDOpenBsfFile.h"
#include "commands/CMDOpenBvfFile.h"
#include "commands/CMDOpenImage.h"
#include "commands/CMDOpenSamples.h"
#include "commands/CMDOpenStepFile.h"
#include "commands/CMDOpenStlFile.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/CMDParallelFinishToolpath.h"
#include "commands/CMDPencilFinishToolpath.h"
#include "commands/CMDQuickFlip.h"
#include "commands/CMDRemoveCaps.h"
#include "commands/CMDRenameToolpath.h"
#include "commands/CMDReplaceGeometry.h"
#include "commands/CMDRetractHeight.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/CMDRoughingToolpath.h"
#include "commands/CMDSaveJob.h"
#include "commands/CMDSaveRelief.h"
#include "commands/CMDSaveRelief3d.h"
#include "commands/CMDScale.h"
#include "commands/CMDSelectMachine.h"
#include "commands/CMDSelectMaterial.h"
#include "commands/CMDSetGeometrySize.h"
#include "commands/CMDSetJobType.h"
#include "commands/CMDSetMachiningMargin.h"
#include "commands/CMDSetMaxDepth.h"
#include "commands/CMDSetTolerance.h"
#include "commands/CMDSetZero3a.h"
#include "commands/CMDShowCLNet.h"
#include "commands/CMDSmoothBitmap.h"
#include "commands/CMDStockPrepToolpath.h"
#include "commands/CMDTest.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/CMDWaterlineFinishToolpath.h"

// Each command's object is entered at its row as the command is built
// (`&CommandObject<CCMDOpen>` in place of nullptr); the rest of the row is fixed.
// The row order is the registration order, which the menus and the job panel
// follow.
namespace {

// clang-format off
const CommandRow kRows[] = {
    // name                       class                          busy   3-axis flip   polygon relief  object
    {"add_default_tools",         "CCMDAddDefaultTools",         false, true,  true,  true,  true, &CommandObject<CCMDAddDefaultTools>},
    {"arrange",                   "CCMDArrange",                 false, true,  true,  true,  true, &CommandObject<CCMDArrange>},
    {"capholes",                  "CCMDCapHoles",                false, true,  true,  true,  false, &CommandObject<CCMDCapHoles>},
    {"CheckForUpdates",           "CCMDCheckForUpdate",          false, true,  true,  true,  true, &CommandObject<CCMDCheckForUpdate>},
    {"cutout_toolpath",           "CCMDCutoutToolpath",          false, true,  true,  true,  true, &CommandObject<CCMDCutoutToolpath>},
    {"SetDefaultUnits",           "CCMDDefaultUnits",            false, true,  true,  true,  true, &CommandObject<CCMDDefaultUnits>},
    {"DefineBoundary",            "CCMDDefineBoundary",          false, true,  true,  true,  true, &CommandObject<CCMDDefineBoundary>},
    {"definestock2",              "CCMDDefineStock2",            false, true,  true,  true,  true, &CommandObject<CCMDDefineStock2>},
    {"DeleteToolpath",            "CCMDDeleteToolpath",          false, true,  true,  true,  true, &CommandObject<CCMDDeleteToolpath>},
    {"drill",                     "CCMDDrill",                   false, true,  false, true,  false, &CommandObject<CCMDDrill>},
    {"EditToolpath",              "CCMDEditToolpath",            true,  true,  true,  true,  true, &CommandObject<CCMDEditToolpath>},
    {"Extrude2D",                 "CCMDExtrude2D",               false, true,  true,  true,  true, &CommandObject<CCMDExtrude2D>},
    {"facing_toolpath",           "CCMDFacingToolpath",          false, true,  true,  true,  true, &CommandObject<CCMDFacingToolpath>},
    {"feature_recognition",       "CCMDFeatureRecognition",      false, true,  true,  true,  true, &CommandObject<CCMDFeatureRecognition>},
    {"finishing3d_toolpath",      "CCMDFinishing3dToolpath",     false, true,  true,  true,  true, &CommandObject<CCMDFinishing3dToolpath>},
    {"FitToWindow",               "CCMDFitToWindow",             false, true,  true,  true,  true, &CommandObject<CCMDFitToWindow>},
    {"GeomProps",                 "CCMDGeometryProps",           false, true,  true,  true,  true, &CommandObject<CCMDGeometryProps>},
    {"InspectToolpath",           "CCMDInspectToolpath",         false, true,  true,  true,  true, &CommandObject<CCMDInspectToolpath>},
    {"ListTools",                 "CCMDListTools",               false, true,  true,  true,  true, &CommandObject<CCMDListTools>},
    {"MoveSupports",              "CCMDMoveSupports",            false, true,  true,  true,  false, &CommandObject<CCMDMoveSupports>},
    {"no_file_loaded",            "CCMDNoFileLoaded",            true,  true,  true,  true,  true, &CommandObject<CCMDNoFileLoaded>},
    {"Open",                      "CCMDOpen",                    false, true,  true,  true,  true, &CommandObject<CCMDOpen>},
    {"Append",                    "CCMDAppend",                  false, true,  true,  true,  false, &CommandObject<CCMDAppend>},
    {"ReplaceGeometry",           "CCMDReplaceGeometry",         false, true,  true,  true,  false, &CommandObject<CCMDReplaceGeometry>},
    {"OpenSamples",               "CCMDOpenSamples",             false, true,  true,  true,  true, &CommandObject<CCMDOpenSamples>},
    {"open_bsf_file",             "CCMDOpenBsfFile",             false, true,  true,  true,  true, &CommandObject<CCMDOpenBsfFile>},
    {"open_bvf_file",             "CCMDOpenBvfFile",             false, true,  true,  true,  true, &CommandObject<CCMDOpenBvfFile>},
    {"open_step_file",            "CCMDOpenStepFile",            false, true,  true,  true,  true, &CommandObject<CCMDOpenStepFile>},
    {"open_stl_file",             "CCMDOpenStlFile",             false, true,  true,  true,  true, &CommandObject<CCMDOpenStlFile>},
    {"open_image_file",           "CCMDOpenImage",               false, true,  true,  true,  true, &CommandObject<CCMDOpenImage>},
    {"orientgeometry",            "CCMDOrientGeometry",          false, true,  true,  true,  false, &CommandObject<CCMDOrientGeometry>},
    {"parallel_finish_toolpath",  "CCMDParallelFinishToolpath",  false, true,  true,  true,  true, &CommandObject<CCMDParallelFinishToolpath>},
    {"pencil_finish_toolpath",    "CCMDPencilFinishToolpath",    false, true,  true,  true,  true, &CommandObject<CCMDPencilFinishToolpath>},
    {"QuickFlip",                 "CCMDQuickFlip",               false, true,  false, true,  false, &CommandObject<CCMDQuickFlip>},
    {"removecaps",                "CCMDRemoveCaps",              false, true,  true,  true,  false, &CommandObject<CCMDRemoveCaps>},
    {"rename_toolpath",           "CCMDRenameToolpath",          false, true,  true,  true,  true, &CommandObject<CCMDRenameToolpath>},
    {"RetractHeight",             "CCMDRetractHeight",           false, true,  true,  true,  true, &CommandObject<CCMDRetractHeight>},
    {"RotateGeometry",            "CCMDRotateGeometry",          false, true,  true,  true,  false, &CommandObject<CCMDRotateGeometry>},
    {"roughing_toolpath",         "CCMDRoughingToolpath",        false, true,  true,  true,  true, &CommandObject<CCMDRoughingToolpath>},
    {"SaveJob",                   "CCMDSaveJob",                 false, true,  true,  true,  false, &CommandObject<CCMDSaveJob>},
    {"SaveRelief3d",              "CCMDSaveRelief3d",            false, true,  true,  false, true, &CommandObject<CCMDSaveRelief3d>},
    {"SaveReliefAsBitmap",        "bvCMDSaveReliefBitmap",       false, true,  true,  false, true, &CommandObject<bvCMDSaveReliefBitmap>},
    {"SaveSTL",                   "CCMDSaveSTL",                 false, true,  true,  false, true, &CommandObject<CCMDSaveSTL>},
    {"ScaleGeometry",             "CCMDScale",                   false, true,  true,  true,  true, &CommandObject<CCMDScale>},
    {"selectmachine",             "CCMDSelectMachine",           false, true,  true,  true,  true, &CommandObject<CCMDSelectMachine>},
    {"selectmaterial",            "CCMDSelectMaterial",          false, true,  true,  true,  true, &CommandObject<CCMDSelectMaterial>},
    {"SetAreaToMachine",          "CCMDAreaToMachine",           false, true,  true,  true,  true, &CommandObject<CCMDAreaToMachine>},
    {"SetGeometrySize",           "CCMDSetGeometrySize",         false, true,  true,  true,  true, &CommandObject<CCMDSetGeometrySize>},
    {"SetJobType",                "CCMDSetJobType",              false, true,  true,  true,  false, &CommandObject<CCMDSetJobType>},
    {"setmachiningmargin",        "CCMDSetMachiningMargin",      false, true,  true,  true,  true, &CommandObject<CCMDSetMachiningMargin>},
    {"setmaxdepth",               "CCMDSetMaxDepth",             false, true,  true,  true,  true, &CommandObject<CCMDSetMaxDepth>},
    {"settolerance",              "CCMDSetTolerance",            false, true,  true,  true,  true, &CommandObject<CCMDSetTolerance>},
    {"SetProgramZero3a",          "CCMDSetZero3a",               false, true,  false, true,  true, &CommandObject<CCMDSetZero3a>},
    {"show_clnet",                "CCMDShowCLNet",               false, true,  true,  true,  true, &CommandObject<CCMDShowCLNet>},
    {"SmoothBitmap",              "CCMDSmoothBitmap",            false, true,  true,  false, true, &CommandObject<CCMDSmoothBitmap>},
    {"StockPrepToolpath",         "CCMDStockPrepToolpath",       false, true,  true,  true,  true, &CommandObject<CCMDStockPrepToolpath>},
    {"Test",                      "CCMDTest",                    false, true,  true,  true,  true, &CommandObject<CCMDTest>},
    {"toolpath_contour",          "CCMDToolpathContour2",        false, true,  false, true,  false, &CommandObject<CCMDToolpathContour2>},
    {"toolpath_pocket",           "CCMDToolpathPocket2",         false, true,  false, true,  false, &CommandObject<CCMDToolpathPocket2>},
    {"waterline_finish_toolpath", "CCMDWaterlineFinishToolpath", false, true,  true,  true,  true, &CommandObject<CCMDWaterlineFinishToolpath>},
};
// clang-format on

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run, and its length
// follows the array: a new row needs no count changed elsewhere. The columns are matched by
// position, and five of them are plain bools, so two swapped values still compile. The "drill"
// row, for example, reads false, true, false, true, false: not allowed while busy, enabled for
// 3-axis, not for flip, enabled for a polygon model, not for a relief. EnabledForReserved has no
// column, so that answer is found only in the command's class.
std::span<const CommandRow> CommandTable() { return kRows; }

// Meant to run once at start-up. A repeated call does no harm but also registers nothing again:
// CommandObject returns its existing static object, whose constructor, and with it Register, does
// not run a second time. A command taken out of the registry by ReplaceRegisteredCommand is
// therefore not brought back by calling this; it has to be put back through
// ReplaceRegisteredCommand. A caller may pass its own span to make only some of the commands; the
// default is the whole table.
void RegisterCommands(std::span<const CommandRow> rows)
{
    // The registry is made before the first command, so it outlives them all.
    GetCommandCount();
    // Row order becomes registry order, which decides the index GetCommandAt takes and which
    // command OfferToCommands asks first: "add_default_tools" is made first and "arrange" second.
    // A row with a null object is skipped, and the commands after it move up by one, so a row's
    // number is not always its registry index. Names must differ by more than letter case, since
    // Register leaves out a command whose name is already taken, without any report. If a
    // constructor throws, the loop ends there: earlier commands stay registered, and a later call
    // tries the failed one again.
    for (const CommandRow& row : rows)
        if (row.object)
            row.object();
}
