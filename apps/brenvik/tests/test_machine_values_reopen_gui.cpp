// Every field of the machine configuration dialog, typed at the ends of its
// range, just inside them and at a drawn value between, in millimetres and in
// inches, into the real dialog of a new machine and confirmed: the machine
// its file holds, read again, is the one made, without a word; one step past
// an end the dialog refuses it, naming the field. The ranges are the dialog's
// description's (the inch travel the one a job keeps: 393.7 in, within the
// 10,000 mm a stock may be).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <wx/textctrl.h>

#include "Brenvik.h"
#include "app_test_support.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "commands/dlgMachineConfig.h"
#include "dialog_driver.h"
#include "machine_list_test.h"
#include "modal_hook.h"
#include "reopen_field_rules.h"

namespace {

// A field, and the other field a speed's limit needs moved out of its way
// (the least speed is never above the most).
struct MachineFieldRule {
    ReopenFieldRule rule;
    wxTextCtrl* dlgMachineConfig::*field;
    wxTextCtrl* dlgMachineConfig::*other = nullptr;
    const char* otherText = "";
};

const MachineFieldRule kMachineFields[] = {
    {{nullptr, "Spindle Power", 1, 11250, 1, 11250, ReopenFieldRule::kWhole}, &dlgMachineConfig::powerText},
    {{nullptr, "Minimum RPM", 100, 50000, 100, 50000, ReopenFieldRule::kWhole},
     &dlgMachineConfig::minRPMText,
     &dlgMachineConfig::maxRPMText,
     "150000"},
    {{nullptr, "Maximum RPM", 100, 150000, 100, 150000, ReopenFieldRule::kWhole},
     &dlgMachineConfig::maxRPMText,
     &dlgMachineConfig::minRPMText,
     "100"},
    {{nullptr, "RPM Rounding", 1, 5000, 1, 5000, ReopenFieldRule::kWhole}, &dlgMachineConfig::roundRPMText},
    {{nullptr, "Feedrate", 10, 25000, 1, 1000}, &dlgMachineConfig::maxFeedrateText},
    {{nullptr, "X Travel", 10, 10000, 1, 393.7}, &dlgMachineConfig::xTravelText},
    {{nullptr, "Y Travel", 10, 10000, 1, 393.7}, &dlgMachineConfig::yTravelText},
    {{nullptr, "Z Travel", 10, 10000, 1, 393.7}, &dlgMachineConfig::zTravelText},
};

class MachineValuesReopenGui : public MachineListTest {
protected:
    void TearDown() override
    {
        prefs.SetBool("DisplayMM", true);
        MachineListTest::TearDown();
    }

    // A new machine with `text` typed into the field: true when OK closed the
    // configuration. What was said is kept in `said`.
    bool TypeAndConfirm(const MachineFieldRule& field, const std::string& text)
    {
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        bool closed = false;
        int shown = 0;
        ModalRecorder::Get().drive = [&](wxDialog* dialog) {
            ++shown;
            auto* config = dynamic_cast<dlgMachineConfig*>(dialog);
            if (shown == 1) {
                PressButton(dialog, wxID_ADD);
            } else if (config && shown == 2) {
                if (field.other)
                    (config->*field.other)->ChangeValue(field.otherText);
                (config->*field.field)->ChangeValue(wxString::FromUTF8(text));
                PressButton(config, wxID_OK);
                closed = !config->IsModal();
                if (!closed)
                    PressButton(config, wxID_CANCEL);
            } else {
                CloseDialog(dialog);
            }
        };
        RunCommandJson("selectmachine");
        said.clear();
        for (const auto& s : platform().shown)
            said.push_back(s.message);
        return closed;
    }
    std::vector<std::wstring> said;
};

TEST_F(MachineValuesReopenGui, WhatTheConfigurationTakesItsFileKeeps)
{
    std::mt19937 random(158);
    for (const MachineFieldRule& field : kMachineFields)
        for (const bool inch : {false, true}) {
            prefs.SetBool("DisplayMM", !inch);
            for (const ReopenTyped& typed : ReopenValuesOf(field.rule, inch, random)) {
                SCOPED_TRACE(fmt::format("{} {} in {}", field.rule.name, typed.text, inch ? "in" : "mm"));
                CBrenvik::GetInstance().DeleteMachine("");
                const std::string before = CBrenvik::GetInstance().GetCurrentMachineUuid();
                const bool closed = TypeAndConfirm(field, typed.text);
                if (!typed.inside) {
                    EXPECT_FALSE(closed);
                    ASSERT_FALSE(said.empty());
                    EXPECT_NE(said[0].find(ToWide(field.rule.name)), std::wstring::npos) << ToUtf8(said[0]);
                    EXPECT_EQ(CBrenvik::GetInstance().GetCurrentMachineUuid(), before);
                    continue;
                }
                ASSERT_TRUE(closed) << (said.empty() ? std::string() : ToUtf8(said[0]));
                EXPECT_TRUE(said.empty()) << ToUtf8(said[0]);
                std::string made, kept;
                CBrenvik::GetInstance().GetCurrentMachine().ToJSON().Write(made);
                CBrenvik::GetInstance().DeleteMachine("");  // read back from its file
                CBrenvik::GetInstance().GetCurrentMachine().ToJSON().Write(kept);
                EXPECT_EQ(kept, made);
            }
        }
}

}  // namespace
