// Dialogs with length fields, on the screen: every field shows the widest
// value it may hold whole, in either unit, and every title fits its bar.
// Widths are read from the real controls against the text extent of what
// they must show, in the font the toolkit gives them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/textctrl.h>

#include "app_test_support.h"
#include "dialog_driver.h"
#include "commands/dlgSelectDrills.h"
#include "commands/dlgSupportDimensions.h"
#include "camlib/Tool.h"
#include "dlgEditTool.h"
#include "dlgImageSettings.h"
#include "dlgRetractHeight.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

const std::vector<wxString> kBareLengths = {"-9999.999", "-999.9999"};
const std::vector<wxString> kLengthsWithUnit = {"-9999.999 mm", "-999.9999 in"};

struct Field {
    std::function<wxControl*(wxDialog*)> find;
    std::vector<wxString> widest;
};

std::function<wxControl*(wxDialog*)> ById(int id)
{
    return [id](wxDialog* dialog) { return dynamic_cast<wxControl*>(dialog->FindWindow(id)); };
}

std::function<wxControl*(wxDialog*)> ByName(const char* name)
{
    return [name](wxDialog* dialog) { return dynamic_cast<wxControl*>(dialog->FindWindow(name)); };
}

std::vector<Field> Named(std::initializer_list<const char*> names, const std::vector<wxString>& widest)
{
    std::vector<Field> fields;
    for (const char* name : names)
        fields.push_back({ByName(name), widest});
    return fields;
}

// Runs the dialog as its command does, modally, with enough input to show.
struct DialogCase {
    const char* name;
    std::function<void()> run;
    std::vector<Field> fields;
};

constexpr long kSmallStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

std::vector<DialogCase> Dialogs()
{
    return {
        {"Select Drills",
         [] {
             std::vector<drill_group> drills(1);
             dlgSelectDrills dialog(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                                    wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
             dialog.drills = &drills;
             dialog.ShowModal();
         },
         {{ById(dlgSelectDrills::kDiameterId), kBareLengths},
          {ById(dlgSelectDrills::kDepthId), kBareLengths},
          {ById(dlgSelectDrills::kPlungeId), kBareLengths},
          {ById(dlgSelectDrills::kRpmId), {"30000"}},
          {ById(dlgSelectDrills::kTipAngleId), {"flat", "90", "118", "135"}}}},
        {"Support Dimensions",
         [] {
             CdlgSupportDimensions dialog(nullptr, 10018, "Support Dimensions", wxDefaultPosition, wxSize(400, 300),
                                          kSmallStyle);
             Dimension width = Dimension::FromMM(5), height = Dimension::FromMM(5), z = Dimension::FromMM(0);
             dialog.Edit(width, height, z, Dimension::FromMM(10), Dimension::FromMM(0));
         },
         {{ById(CdlgSupportDimensions::kHeightId), kLengthsWithUnit},
          {ById(CdlgSupportDimensions::kWidthId), kLengthsWithUnit},
          {ById(CdlgSupportDimensions::kOtherTextId), kLengthsWithUnit}}},
        {"Image Settings",
         [] {
             CdlgImageSettings dialog(nullptr, CdlgImageSettings::kDialogId, "Image Settings", wxDefaultPosition,
                                      wxSize(400, 300), kSmallStyle);
             dialog.SetPixelWidth(200);
             dialog.SetPixelHeight(100);
             dialog.SetXSize(200);
             dialog.SetYSize(100);
             dialog.SetZSize(10);
             dialog.SetMetric(true);
             dialog.ShowModal();
         },
         {{ById(CdlgImageSettings::kXSizeId), kBareLengths},
          {ById(CdlgImageSettings::kYSizeId), kBareLengths},
          {ById(CdlgImageSettings::kZSizeId), kBareLengths}}},
        {"Edit Tool",
         [] {
             CdlgEditTool dialog(nullptr, 10091, "Edit Tool", wxDefaultPosition, wxSize(400, 300));
             dialog.Edit(std::make_shared<CTool>(), false);
         },
         Named({"Overall Length", "Shaft Diameter", "Flute Diameter", "Flute Length", "Corner Radius", "Feedrate",
                "Plunge Rate", "Stepover", "Depth per Pass"},
               kLengthsWithUnit)},
        {"Set Retract Height",
         [] {
             CdlgRetractHeight dialog(nullptr, Dimension::FromMM(5));
             dialog.ShowModal();
         },
         {{[](wxDialog* dialog) { return static_cast<wxControl*>(FindChildOf<wxTextCtrl>(dialog)); },
           kLengthsWithUnit}}},
    };
}

// How many pixels the control lacks to show the text whole (0 or less: none).
int ShortBy(wxControl* control, const wxString& text)
{
    return control->GetSizeFromTextSize(control->GetTextExtent(text)).x - control->GetSize().x;
}

class DialogWidthsGui : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }

    // Runs each dialog and looks at it on the screen, then cancels it.
    static void OnEachDialog(const std::function<void(const DialogCase&, wxDialog*)>& look)
    {
        for (const DialogCase& c : Dialogs()) {
            SCOPED_TRACE(c.name);
            bool seen = false;
            ModalRecorder::Get().drive = [&](wxDialog* dialog) {
                seen = true;
                EXPECT_TRUE(WaitUntilShown(dialog));
                look(c, dialog);
                PressButton(dialog, wxID_CANCEL);
            };
            c.run();
            EXPECT_TRUE(seen);
        }
    }
};

TEST_F(DialogWidthsGui, LengthFieldsShowTheWidestValueWhole)
{
    OnEachDialog([](const DialogCase& c, wxDialog* dialog) {
        for (const Field& field : c.fields) {
            wxControl* control = field.find(dialog);
            ASSERT_NE(control, nullptr);
            for (const wxString& text : field.widest)
                EXPECT_LE(ShortBy(control, text), 0) << control->GetName() << " cuts off " << text;
        }
    });
}

// The window manager draws the title bold, beside the window's icon and up to
// three buttons, each about a line high, with margins between them (as
// openbox does with its own, smaller font).
TEST_F(DialogWidthsGui, TitlesFitTheirBar)
{
    OnEachDialog([](const DialogCase&, wxDialog* dialog) {
        const wxFont bold = dialog->GetFont().Bold();
        int title = 0;
        int line = 0;
        dialog->GetTextExtent(dialog->GetTitle(), &title, &line, nullptr, nullptr, &bold);
        EXPECT_GE(dialog->GetSize().x, title + 6 * line);
    });
}

}  // namespace
