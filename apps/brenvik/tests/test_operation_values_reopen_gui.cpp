// Every ranged field of the stock dialog and of the operation dialogs, typed at
// the ends of its range, just inside them and at a value a seeded generator
// draws between them, in millimetres and in inches, under a point-decimal and
// a comma-decimal convention, into the real dialog and confirmed: the job
// made keeps the value typed, and is saved, opened again and saved again the
// same to the letter, without a notice; where its G-code is cheap to make (the
// field just inside its top end) the reopened job writes the same program. One step past
// an end the dialog refuses it, naming the field. The ranges are written out
// from the dialogs' descriptions (no constant of the program's is used for
// them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "bv/json.h"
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

// A field and where its value is kept in the saved job: a member of the
// operation, or of the stock's box (its side or its low margin along an axis).
struct KeptField {
    ReopenFieldRule rule;
    const char* key;
};

struct ReopenDialogRules {
    const char* command;
    std::vector<KeptField> fields;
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
// A stepover is typed as a share of the tool's diameter and kept as a length.
constexpr const char* kStepoverShare = "stepover share";

// The facing and stock-edge dialogs, built in code, share their rows and
// ranges; the stock-edge refusal names its row as its label reads.
std::vector<KeptField> StockPassFields(const char* distanceName, const char* distanceKey)
{
    return {{{nullptr, "RPM", 100, 100000, 100, 100000, ReopenFieldRule::kWhole, kStockPassRpmId}, "rpm"},
            {{nullptr, "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber, kStockPassStepoverId}, kStepoverShare},
            {{nullptr, "Step Down", 0, 50, 0, 2, ReopenFieldRule::kLength, kStockPassStepdownId}, "stepdown"},
            {{nullptr, "Feedrate", 1, 10000, 0.1, 1000, ReopenFieldRule::kLength, kStockPassFeedrateId}, "feedrate"},
            {{nullptr, "Plunge Rate", 0, 10000, 0, 1000, ReopenFieldRule::kLength, kStockPassPlungeRateId},
             "plungerate"},
            {{nullptr, distanceName, 0, 200, 0, 8, ReopenFieldRule::kLength, kStockPassDistanceId}, distanceKey},
            {{nullptr, "Max Depth", 0, 75, 0, 3, ReopenFieldRule::kLength, kStockPassMaxDepthId}, "maxDepth"}};
}

template <class Op>
std::shared_ptr<CMachineOp> PathOperation()
{
    return ReopenSquareOperation<Op>(5, 20, 10);
}

// The stock's sides are above 0 and within the largest machine travel the
// machine dialog takes; a margin either way as far (the model may stick out).
const ReopenFieldRule kStockSide{"idXSize", "X", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true};

const KeptField kKeptRpm{kReopenRpm, "rpm"}, kKeptFeed{kReopenFeed, "feedrate"},
    kKeptPlunge{kReopenPlunge, "plungerate"}, kKeptDepthPerPass{kReopenDepthPerPass, "stepdown"};
const KeptField kKeptStepover{{"idStepover", "Stepover", 1, 100, 1, 100, ReopenFieldRule::kNumber}, kStepoverShare};

const ReopenDialogRules kReopenDialogs[] = {
    {"definestock2",
     {{kStockSide, "side 0"},
      {{"idYSize", "Y", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true}, "side 1"},
      {{"idZSize", "Z", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true}, "side 2"},
      {{"idLeftMargin", "Left Margin", -10000, 10000, -393.7, 393.7}, "margin 0"},
      {{"idFrontMargin", "Front Margin", -10000, 10000, -393.7, 393.7}, "margin 1"},
      {{"idBottomMargin", "Bottom Margin", -10000, 10000, -393.7, 393.7}, "margin 2"}}},
    {"roughing_toolpath",
     {kKeptRpm,
      {{"idStockToLeave", "Stock To Leave", 0, 25, 0, 1}, "stockToLeave"},
      kKeptStepover,
      kKeptDepthPerPass,
      kKeptFeed,
      kKeptPlunge,
      // Held to what the operation keeps, rather than changed by it unsaid.
      {{"idRampAngle", "Ramp Angle", 1, 89, 1, 89, ReopenFieldRule::kFineNumber}, "entryAngle"}}},
    {"waterline_finish_toolpath",
     {kKeptRpm,
      {{"idAngle", "Angle", 0.1, 89, 0.1, 89, ReopenFieldRule::kNumber}, "minAngle"},
      {{"idStepdown", "Step Down", 0.001, 100, 0.001, 4}, "stepdown"},
      kKeptFeed,
      kKeptPlunge}},
    {"pencil_finish_toolpath", {kKeptRpm, kKeptFeed, kKeptPlunge}},
    {"parallel_finish_toolpath", {kKeptRpm, kKeptStepover, kKeptFeed, kKeptPlunge}},
    {"finishing3d_toolpath",
     {kKeptRpm,
      kKeptStepover,
      {{"idStepdown", "Depth per Pass", 0.001, 50, 0.0001, 2}, "stepdown"},
      {{"idAngle", "Threshold Angle", 1, 89, 1, 89, ReopenFieldRule::kNumber}, "maxAngle"},
      kKeptFeed,
      kKeptPlunge}},
    {"facing_toolpath", StockPassFields("Distance Around Stock", "extraDistance")},
    {"StockPrepToolpath", StockPassFields("Distance to Remove", "xMargin")},
    // The cutout's ramp is the one its operation keeps.
    {"cutout_toolpath",
     {kKeptRpm,
      kKeptDepthPerPass,
      kKeptFeed,
      kKeptPlunge,
      {{"idAngle", "Angle", 1, 89, 1, 89, ReopenFieldRule::kNumber}, "rampAngle"}}},
    {"toolpath_contour", {kKeptRpm, kKeptDepthPerPass, kKeptFeed, kKeptPlunge}, PathOperation<bvOpContour>},
    {"toolpath_pocket", {kKeptRpm, kKeptStepover, kKeptDepthPerPass, kKeptFeed, kKeptPlunge},
     PathOperation<bvOpPocket>},
};

// The model the dialogs open on: its box's low corner, from which the stock's
// margins are measured.
const double kModelLow[3] = {0, 0, 0};

// The value the saved job keeps for the field, in the unit and terms it was
// typed in: a length or a rate in the user's unit, a stepover as a share of
// the tool's diameter, anything else as it is.
double KeptInSavedJob(const std::string& saved, const KeptField& field, bool inch)
{
    json_value form;
    EXPECT_TRUE(form.Parse(saved));
    const std::string key = field.key;
    double kept = std::numeric_limits<double>::quiet_NaN();
    if (key.rfind("side ", 0) == 0 || key.rfind("margin ", 0) == 0) {
        const int axis = key.back() - '0';
        const char* coordinate = axis == 0 ? "x" : axis == 1 ? "y" : "z";
        double low = 0, high = 0;
        const json_value& stock = form.Get("stock");
        EXPECT_TRUE(stock.Get("min").Get(coordinate).GetDouble(low, true));
        EXPECT_TRUE(stock.Get("max").Get(coordinate).GetDouble(high, true));
        kept = key[0] == 's' ? high - low : kModelLow[axis] - low;
    } else {
        const json_value& op = form.Get("machineOps").Item(0);
        if (key == kStepoverShare) {
            double stepover = 0, diameter = 0;
            op.Get("stepover").GetDouble(stepover, true);
            op.Get("tool").Get("diameter").GetDouble(diameter, true);
            return stepover / diameter * 100;
        }
        EXPECT_TRUE(op.Get(field.key).GetDouble(kept, true)) << key;
    }
    const bool length = field.rule.kind == ReopenFieldRule::kLength || field.rule.kind == ReopenFieldRule::kFineLength;
    return length && inch ? kept / 25.4 : kept;
}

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
        const KeptField* kept;
    };
    std::vector<DialogField> fields;
    for (const ReopenDialogRules& dialog : kReopenDialogs)
        for (const KeptField& kept : dialog.fields)
            fields.push_back({&dialog, &kept.rule, &kept});
    const auto ruleOf = [](const DialogField& field) -> const ReopenFieldRule& { return *field.rule; };
    TypeEveryValue(fields, ruleOf, [&](const DialogField& field, const ReopenTyped& typed, const std::string& text,
                                       bool inch) {
        SCOPED_TRACE(field.dialog->command);
        const bool made = TypeAndConfirm(*field.dialog, *field.rule, text);
        if (!typed.inside)
            return ExpectRefusedNaming(made, said, field.rule->name);
        if (!TakenWithoutAWord(made, said))
            return;
        // The value typed is the value kept, to the figures it was typed with.
        TempDir dir;
        const double kept = KeptInSavedJob(ReopenFormOf(doc(), ToWide(dir / "kept.bvf")), *field.kept, inch);
        EXPECT_NEAR(kept, typed.value, 1e-9 * std::max(1.0, std::fabs(typed.value))) << field.kept->key;
        // The program, where the value makes a small one.
        ExpectReopensTheSame(inch, typed.nearTop && std::string(field.dialog->command) != "definestock2");
    });
}

}  // namespace
