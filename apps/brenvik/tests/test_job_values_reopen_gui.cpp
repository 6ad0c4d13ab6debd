// The job's own values (program zero, retract height, maximum depth, margin
// and tolerance) typed at the ends of their ranges, just inside them and at a
// value a seeded generator draws between, in millimetres and in inches, under
// a point-decimal and a comma-decimal convention, into the real dialog of the
// command that sets each, and confirmed: the job keeps the number typed, and
// saved and opened again it is the same job, without a notice; just inside
// the top end it writes the same program. One step past an end the dialog
// refuses it naming the field, or, where the dialog holds a value to its
// range, keeps the end. The ranges are written out from the dialogs'
// descriptions (no constant of the program's is used for them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "bv/str.h"
#include "camlib/Stock.h"
#include "commands/dlgProgramZero3A.h"
#include "modal_hook.h"
#include "reopen_job_support.h"

namespace {

struct JobValueField {
    ReopenFieldRule rule;
    const char* command;
    std::function<wxTextCtrl*(wxDialog*)> find;
    // The value the job keeps, millimetres.
    std::function<double(CJob&)> kept;
    // The dialog brings a value past an end to that end, rather than refusing it.
    bool heldToEnds = false;
};

wxTextCtrl* OnlyField(wxDialog* dialog) { return FindChildOf<wxTextCtrl>(dialog); }

std::function<wxTextCtrl*(wxDialog*)> FieldById(int id)
{
    return [id](wxDialog* dialog) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)); };
}

// A position lies within ten of the largest machine's travels (10,000 mm,
// 393.7 in) of the model's origin; a height or a depth within one. The margin
// and the tolerance are the ranges their commands' table gives, each unit its
// own, and past them the prompt keeps the nearer end.
const JobValueField kJobValueFields[] = {
    {{nullptr, "X", -100000, 100000, -3937, 3937}, "SetProgramZero3a", FieldById(ID_ZERO_X_FIELD),
     [](CJob& job) { return job.GetProgramZero().x; }},
    {{nullptr, "Y", -100000, 100000, -3937, 3937}, "SetProgramZero3a", FieldById(ID_ZERO_Y_FIELD),
     [](CJob& job) { return job.GetProgramZero().y; }},
    {{nullptr, "Z", -100000, 100000, -3937, 3937}, "SetProgramZero3a", FieldById(ID_ZERO_Z_FIELD),
     [](CJob& job) { return job.GetProgramZero().z; }},
    // Any height above 0.
    {{nullptr, "Height Above Stock", 0, 10000, 0, 393.7, ReopenFieldRule::kLength, 0, true}, "RetractHeight",
     OnlyField, [](CJob& job) { return job.GetRetractHeight(); }},
    {{nullptr, "Max Depth", 0, 10000, 0, 393.7}, "setmaxdepth",
     [](wxDialog* dialog) { return dynamic_cast<wxTextCtrl*>(dialog->FindWindow("tcDepth_")); },
     [](CJob& job) { return job.GetMaxDepth(); }},
    {{nullptr, "Distance Around Geometry", 0.002, 50, 0.0001, 2}, "setmachiningmargin", OnlyField,
     [](CJob& job) { return job.GetMachiningMargin(); }, true},
    {{nullptr, "Toolpath Tolerance", 0.00025, 0.15, 0.0001, 0.005, ReopenFieldRule::kFineLength},
     "settolerance", OnlyField, [](CJob& job) { return job.GetTolerance(); }, true},
};

class JobValuesReopenGui : public ReopenJobTest {
protected:
    void SetUp() override
    {
        ReopenJobTest::SetUp();
        // The margin and the tolerance are asked for by the program's own prompt.
        platform().realDimensionPrompt = true;
    }

    // The job as each case starts it: one contour, the stock, and a coarse
    // tolerance that keeps its program small.
    void ResetJob()
    {
        job().SetStock(MakeRectStock(Point(-5, -5, 0), Point(45, 35, 12)));
        job().SetTolerance(0.1);
        job().SetMachiningMargin(8);
        job().SetRetractHeight(2.54);
        if (AllOps().empty())
            job().AddMachineOp(ReopenSquareOperation(5, 20, 10));
    }

    // The command's dialog with `text` typed into the field; true when OK
    // closed it.
    bool TypeAndConfirm(const JobValueField& field, const std::string& text)
    {
        ResetJob();
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        bool closed = false;
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            wxTextCtrl* typedInto = field.find(shown);
            ASSERT_NE(typedInto, nullptr) << field.rule.name;
            // A key pressed in the field, as typing begins: a typed program
            // zero no longer follows the stock.
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = static_cast<unsigned char>(text.at(0));
            key.SetEventObject(typedInto);
            typedInto->GetEventHandler()->ProcessEvent(key);
            typedInto->ChangeValue(wxString::FromUTF8(text));
            closed = ConfirmedOrCancelled(shown);
        };
        RunCommandJson(field.command);
        return closed;
    }
};

TEST_F(JobValuesReopenGui, WhatTheJobsDialogsTakeReopensTheSame)
{
    const auto ruleOf = [](const JobValueField& field) -> const ReopenFieldRule& { return field.rule; };
    TypeEveryValue(kJobValueFields, ruleOf, [&](const JobValueField& field, const ReopenTyped& typed,
                                                const std::string& text, bool inch) {
        const bool closed = TypeAndConfirm(field, text);
        if (!typed.inside && !field.heldToEnds)
            return ExpectRefusedNaming(closed, Said(), field.rule.name);
        if (!TakenWithoutAWord(closed, Said()))
            return;
        const double least = inch ? field.rule.leastInch : field.rule.leastMM;
        const double most = inch ? field.rule.mostInch : field.rule.mostMM;
        const double expected = std::clamp(typed.value, least, most) * (inch ? 25.4 : 1.0);
        EXPECT_NEAR(field.kept(job()), expected, 1e-9 * std::max(1.0, std::abs(expected)));
        ExpectReopensTheSame(inch, typed.nearTop);
    });
}

}  // namespace
