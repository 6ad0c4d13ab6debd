// Every field of the drill dialog typed at the ends of its range, just inside
// them and at a value a seeded generator draws between, in millimetres and in
// inches, under a point-decimal and a comma-decimal convention, into the real
// dialog the drill command shows, and confirmed: the drill keeps the number
// typed, and the job of drilling operations it makes, saved and opened again,
// is the same job without a notice; just inside the top end it writes the same
// program. One step past an end the dialog refuses it, naming the field. The
// ranges are written out from the dialog's description (no constant of the
// program's is used for them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "ProgressWindow.h"
#include "bv/str.h"
#include "commands/DrillSelectionSession.h"
#include "commands/dlgSelectDrills.h"
#include "hole_command_support.h"
#include "modal_hook.h"
#include "recorded_progress_window.h"
#include "reopen_job_support.h"

namespace {

// A field of one drill: the spot drill's (row 0) or the widest hole's (row 1,
// a through hole, whose depth is its extra breakthrough).
struct DrillField {
    ReopenFieldRule rule;
    int row;
    wxTextCtrl* dlgSelectDrills::*field;
    double drill_group::*kept = nullptr;
    int drill_group::*keptWhole = nullptr;
};

// A diameter above 0 up to a metre (39.37 in); a depth either way within the
// largest machine's travel (10,000 mm, 393.7 in); a plunge above the floor of
// 0.1 mm a minute (the least inch rate shown above it is 0.004) up to any
// operation's feed; a speed above 1; a tool number above 0, up to the ten
// thousand any tool takes.
const DrillField kDrillFields[] = {
    {{nullptr, "Diameter", 0, 1000, 0, 39.37, ReopenFieldRule::kLength, 0, true}, 0,
     &dlgSelectDrills::diameterText, &drill_group::diameter},
    {{nullptr, "Max Drill Depth", -10000, 10000, -393.7, 393.7}, 0, &dlgSelectDrills::depthText,
     &drill_group::spotDepth},
    {{nullptr, "Extra Breakthru", -10000, 10000, -393.7, 393.7}, 1, &dlgSelectDrills::depthText,
     &drill_group::breakThru},
    {{nullptr, "Plunge Rate", 0.1, 10000, 0.004, 1000}, 1, &dlgSelectDrills::plungeText, &drill_group::plungeRate},
    {{nullptr, "RPM", 2, 100000, 2, 100000, ReopenFieldRule::kWhole}, 1, &dlgSelectDrills::rpmText, nullptr,
     &drill_group::rpm},
    {{nullptr, "Tool Number", 1, 10000, 1, 10000, ReopenFieldRule::kWhole}, 1, &dlgSelectDrills::toolNumberText,
     nullptr, &drill_group::toolNumber},
};

class DrillValuesReopenGui : public ReopenJobTest {
protected:
    void SetUp() override
    {
        ReopenJobTest::SetUp();
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        LoadHoleTestPlate(doc());
        SetProgressWindowFactory([](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
            return std::make_unique<RecordedProgressWindow>(std::make_shared<ProgressLog>(), 0);
        });
        // The real dialog, its groups kept for the test once it is confirmed.
        SetDrillSelectionRunner([this](std::vector<drill_group>& groups, bool metric) {
            dlgSelectDrills dialog(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                                   wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
            dialog.metric = metric;
            dialog.drills = &groups;
            const bool confirmed = dialog.ShowModal() == wxID_OK;
            if (confirmed)
                confirmedGroups = groups;
            return confirmed;
        });
    }
    void TearDown() override
    {
        SetDrillSelectionRunner({});
        SetProgressWindowFactory(nullptr);
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        ReopenJobTest::TearDown();
    }

    // The drill command over every hole, with `text` typed into the field of
    // its row; true when OK closed the dialog.
    bool TypeAndConfirm(const DrillField& drill, const std::string& text)
    {
        job().ClearMachineOps();
        job().SetTolerance(0.1);
        // Each case starts from the drills' first proposal.
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        confirmedGroups.clear();
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        bool closed = false;
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            auto* dialog = dynamic_cast<dlgSelectDrills*>(shown);
            ASSERT_NE(dialog, nullptr);
            // The row picked as a user picks it.
            dialog->drillList->SetItemState(drill.row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            wxListEvent select(wxEVT_LIST_ITEM_SELECTED, dialog->drillList->GetId());
            select.SetEventObject(dialog->drillList);
            select.m_itemIndex = drill.row;
            dialog->drillList->GetEventHandler()->ProcessEvent(select);
            (dialog->*drill.field)->ChangeValue(wxString::FromUTF8(text));
            closed = ConfirmedOrCancelled(dialog);
        };
        ScriptedHoleList list;
        RunCommandJson("drill");
        return closed && !AllOps().empty();
    }
    std::vector<drill_group> confirmedGroups;
};

TEST_F(DrillValuesReopenGui, WhatTheDrillDialogTakesReopensTheSame)
{
    const auto ruleOf = [](const DrillField& drill) -> const ReopenFieldRule& { return drill.rule; };
    TypeEveryValue(kDrillFields, ruleOf, [&](const DrillField& drill, const ReopenTyped& typed,
                                             const std::string& text, bool inch) {
        const bool made = TypeAndConfirm(drill, text);
        const std::vector<std::wstring> said = Said();
        if (!typed.inside) {
            ExpectRefusedNaming(made, said, drill.rule.name);
            // The refusal is the one box: no second says only that it failed.
            EXPECT_EQ(said.size(), 1u) << ToUtf8(said.back());
            return;
        }
        if (!TakenWithoutAWord(made, said))
            return;
        ASSERT_GT(confirmedGroups.size(), static_cast<std::size_t>(drill.row));
        const drill_group& group = confirmedGroups[static_cast<std::size_t>(drill.row)];
        const double kept = drill.kept ? group.*drill.kept : group.*drill.keptWhole;
        const double expected = typed.value * (inch && drill.rule.kind != ReopenFieldRule::kWhole ? 25.4 : 1.0);
        EXPECT_NEAR(kept, expected, 1e-9 * std::max(1.0, std::abs(expected)));
        ExpectReopensTheSame(inch, typed.nearTop);
    });
}

}  // namespace
