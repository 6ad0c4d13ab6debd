// Every ranged field of the stock dialog and of the operation dialogs, typed at
// the ends of its range, just inside them and at a value a seeded generator
// draws between them, in millimetres and in inches, under a point-decimal and
// a comma-decimal convention, into the real dialog and
// confirmed: the job made is saved, opened again and saved again the same to
// the letter, without a notice, and where its G-code is cheap to make (the field just
// inside its top end) the reopened job writes the same program. One step past
// an end the dialog refuses it, naming the field. The ranges are written out
// from the dialogs' descriptions (no constant of the program's is used for
// them).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpPocket.h"
#include "commands/dlgFacingStockPrep.h"
#include "dialog_driver.h"
#include "modal_hook.h"
#include "reopen_field_rules.h"
#include "reopen_job_support.h"

namespace {

struct ReopenDialogRules {
    const char* command;
    std::vector<ReopenFieldRule> fields;
    // The operation the command edits, for a kind made from paths picked in
    // the view; none: the command makes one (or changes the job's stock).
    std::function<std::shared_ptr<CMachineOp>()> existing = {};
};

const ReopenFieldRule kReopenRpm{"idRPM", "RPM", 100, 100000, 100, 100000, ReopenFieldRule::kWhole};
const ReopenFieldRule kReopenFeed{"idFeedrate", "Feedrate", 1, 10000, 0.1, 1000};
const ReopenFieldRule kReopenPlunge{"idPlungeRate", "Plunge Rate", 0, 10000, 0, 1000};
// The step-downs' least is above the 0 the descriptions give: a step of 0
// never reaches the depth, and the dialogs refuse it.
const ReopenFieldRule kReopenDepthPerPass{"idDepthPerPass", "Step Down", 0.001, 50, 0.0001, 2};

// The facing and stock-edge dialogs, built in code, share their rows and
// ranges; the stock-edge refusal names its row as its label reads.
std::vector<ReopenFieldRule> StockPassFields(const char* distanceName)
{
    return {{nullptr, "RPM", 100, 100000, 100, 100000, ReopenFieldRule::kWhole, kStockPassRpmId},
            {nullptr, "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber, kStockPassStepoverId},
            {nullptr, "Step Down", 0, 50, 0, 2, ReopenFieldRule::kLength, kStockPassStepdownId},
            {nullptr, "Feedrate", 1, 10000, 0.1, 1000, ReopenFieldRule::kLength, kStockPassFeedrateId},
            {nullptr, "Plunge Rate", 0, 10000, 0, 1000, ReopenFieldRule::kLength, kStockPassPlungeRateId},
            {nullptr, distanceName, 0, 200, 0, 8, ReopenFieldRule::kLength, kStockPassDistanceId},
            {nullptr, "Max Depth", 0, 75, 0, 3, ReopenFieldRule::kLength, kStockPassMaxDepthId}};
}

template <class Op>
std::shared_ptr<CMachineOp> PathOperation()
{
    return ReopenSquareOperation<Op>(5, 20, 10);
}

// The stock's sides are above 0 and within the largest machine travel the
// machine dialog takes; a margin either way as far (the model may stick out).
const ReopenFieldRule kStockSide{"idXSize", "X", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true};

const ReopenDialogRules kReopenDialogs[] = {
    {"definestock2",
     {kStockSide,
      {"idYSize", "Y", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true},
      {"idZSize", "Z", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true},
      {"idLeftMargin", "Left Margin", -10000, 10000, -393.7, 393.7},
      {"idFrontMargin", "Front Margin", -10000, 10000, -393.7, 393.7},
      {"idBottomMargin", "Bottom Margin", -10000, 10000, -393.7, 393.7}}},
    {"roughing_toolpath",
     {kReopenRpm,
      {"idStockToLeave", "Stock To Leave", 0, 25, 0, 1},
      {"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber},
      kReopenDepthPerPass,
      kReopenFeed,
      kReopenPlunge,
      // Held to what the operation keeps, rather than changed by it unsaid.
      {"idRampAngle", "Ramp Angle", 1, 89, 1, 89, ReopenFieldRule::kFineNumber}}},
    {"waterline_finish_toolpath",
     {kReopenRpm,
      {"idAngle", "Angle", 0.1, 89, 0.1, 89, ReopenFieldRule::kNumber},
      {"idStepdown", "Step Down", 0.001, 100, 0.001, 4},
      kReopenFeed,
      kReopenPlunge}},
    {"pencil_finish_toolpath", {kReopenRpm, kReopenFeed, kReopenPlunge}},
    {"parallel_finish_toolpath",
     {kReopenRpm, {"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber}, kReopenFeed, kReopenPlunge}},
    {"finishing3d_toolpath",
     {kReopenRpm,
      {"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber},
      {"idStepdown", "Depth per Pass", 0.001, 50, 0.0001, 2},
      {"idAngle", "Threshold Angle", 1, 89, 1, 89, ReopenFieldRule::kNumber},
      kReopenFeed,
      kReopenPlunge}},
    {"facing_toolpath", StockPassFields("Distance Around Stock")},
    {"StockPrepToolpath", StockPassFields("Distance to Remove")},
    // The cutout's ramp is the one its operation keeps.
    {"cutout_toolpath",
     {kReopenRpm,
      kReopenDepthPerPass,
      kReopenFeed,
      kReopenPlunge,
      {"idAngle", "Angle", 1, 89, 1, 89, ReopenFieldRule::kNumber}}},
    {"toolpath_contour", {kReopenRpm, kReopenDepthPerPass, kReopenFeed, kReopenPlunge}, PathOperation<bvOpContour>},
    {"toolpath_pocket",
     {kReopenRpm,
      {"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber},
      kReopenDepthPerPass,
      kReopenFeed,
      kReopenPlunge},
     PathOperation<bvOpPocket>},
};

class OperationValuesReopenGui : public ReopenJobTest {
protected:
    // The command's dialog with `text` typed into the field; true when OK
    // closed it. What the dialog said is kept in `said`.
    bool TypeAndConfirm(const ReopenDialogRules& dialog, const ReopenFieldRule& rule, const std::string& text)
    {
        job().ClearMachineOps();
        job().SetStock(MakeRectStock(Point(-5, -5, 0), Point(45, 35, 12)));
        std::string args = "{}";
        if (dialog.existing) {
            const std::shared_ptr<CMachineOp> op = dialog.existing();
            job().AddMachineOp(op);
            args = UuidArgs(op->GetUUID());
        }
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        bool closed = false;
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            auto* field = rule.control ? XRCCTRL(*shown, rule.control, wxTextCtrl)
                                       : dynamic_cast<wxTextCtrl*>(shown->FindWindow(rule.id));
            ASSERT_NE(field, nullptr) << rule.name;
            field->ChangeValue(wxString::FromUTF8(text));
            closed = ConfirmedOrCancelled(shown);
        };
        const bool ran = RunCommandJson(dialog.command, args);
        said = Said();
        const bool makesOne = dialog.existing || std::string(dialog.command) != "definestock2";
        return ran && closed && AllOps().size() == (makesOne ? 1u : 0u);
    }
    std::vector<std::wstring> said;
};

TEST_F(OperationValuesReopenGui, WhatTheDialogsTakeReopensTheSameAndNothingElseIsTaken)
{
    struct DialogField {
        const ReopenDialogRules* dialog;
        const ReopenFieldRule* rule;
    };
    std::vector<DialogField> fields;
    for (const ReopenDialogRules& dialog : kReopenDialogs)
        for (const ReopenFieldRule& rule : dialog.fields)
            fields.push_back({&dialog, &rule});
    const auto ruleOf = [](const DialogField& field) -> const ReopenFieldRule& { return *field.rule; };
    TypeEveryValue(fields, ruleOf, [&](const DialogField& field, const ReopenTyped& typed, const std::string& text,
                                       bool inch) {
        SCOPED_TRACE(field.dialog->command);
        const bool made = TypeAndConfirm(*field.dialog, *field.rule, text);
        if (!typed.inside)
            return ExpectRefusedNaming(made, said, field.rule->name);
        if (!TakenWithoutAWord(made, said))
            return;
        // The program, where the value makes a small one.
        ExpectReopensTheSame(inch, typed.nearTop && std::string(field.dialog->command) != "definestock2");
    });
}

}  // namespace
