#pragma once
// What the cutout command's tests share: a job whose stored cutout defaults are
// forgotten around each test, a tool that brings its own cutting data, and a
// cutout already in the job with every value the dialog does not show set away
// from what opening it forces.

#include <memory>

#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOp2D.h"
#include "commands/CutoutValues.h"
#include "commands/OperationDialogKit.h"
#include "operation_command_support.h"

using ScriptedCutoutDialog = ScriptedDialog<CutoutValues, SetDialogScript<CutoutValues>>;

// An end mill that keeps its own cutting data, so a proposal for it is known.
inline std::shared_ptr<CTool> CutoutMill(int number, double diameterMM)
{
    auto tool = MakeEndMill(number, diameterMM / 25.4, 0.5, 0.25, 2.0, 2);
    tool->SetAutomaticParameters(false);
    tool->SetFeedrate(Dimension::FromMM(900.0));
    tool->SetPlungerate(Dimension::FromMM(250.0));
    tool->SetDepthPerPass(Dimension::FromMM(1.2));
    tool->SetStepover(Dimension::FromMM(diameterMM / 2));
    tool->SetRPM(14000);
    return tool;
}

class CutoutCommandTest : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ForgetCutoutDefaults();
    }
    void TearDown() override
    {
        ForgetCutoutDefaults();
        OperationCommandTest::TearDown();
    }
    static void ForgetCutoutDefaults() { CBrenvik::GetPrefs().SetModified().RemoveMember("twoDFinishDefaults"); }

    // A calculated cutout in the job: arc fitting and full retracts on, a ramp
    // slower than its feed and a tolerance other than the job's.
    static std::shared_ptr<bvOp2D> AddCutout()
    {
        auto op = std::make_shared<bvOp2D>();
        op->SetTool(CutoutMill(7, 6.0));
        op->SetFeedrate(Dimension::FromMM(900.0));
        op->SetPlungeRate(Dimension::FromMM(250.0));
        op->SetRPM(14000);
        op->SetStepdown(Dimension::FromMM(1.7));
        op->SetRampRate(Dimension::FromMM(77.0));
        op->SetRampAngle(10.0);
        op->SetRampEntry(false);
        op->SetClimb(false);
        op->SetEnableArcFit(true);
        op->SetFullRetractsOnly(true);
        job().AddMachineOp(op);
        // After the job has pushed its own onto it.
        op->SetTolerance(Dimension::FromMM(0.5));
        op->MarkCalculated();
        return op;
    }
};
