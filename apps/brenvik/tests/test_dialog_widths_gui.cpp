// Dialogs with length fields, on the screen: every field shows the widest
// value it may hold whole, in either unit, and every title fits its bar, as
// does the title of every dialog laid out in the resource files.
// Widths are read from the real controls against the text extent of what
// they must show, in the font the toolkit gives them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "AppFolders.h"
#include "Brenvik.h"
#include "DocTestSupport.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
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
        {"Set Geometry Size",
         [] {
             CBrenvik::GetInstance().GetDoc()->SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 30, 10)));
             ModalRecorder::Get().answers = {wxID_YES};  // X, in the question before the prompt
             RunCommandJson("SetGeometrySize");
             CBrenvik::GetInstance().GetDoc()->SetGeometry(std::make_shared<CPolygonModel2>());
         },
         {}},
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

    // Runs each dialog in each unit and looks at it on the screen, then cancels it.
    void OnEachDialog(const std::function<void(const DialogCase&, wxDialog*)>& look)
    {
        for (const bool mm : {true, false})
            for (const DialogCase& c : Dialogs()) {
                SCOPED_TRACE(testing::Message() << c.name << (mm ? " in mm" : " in inches"));
                prefs.SetBool("DisplayMM", mm);
                RunAndLook(c, look);
            }
    }
    static void RunAndLook(const DialogCase& c, const std::function<void(const DialogCase&, wxDialog*)>& look)
    {
        {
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
void ExpectTitleFits(wxDialog* dialog)
{
    const wxFont bold = dialog->GetFont().Bold();
    int title = 0;
    int line = 0;
    dialog->GetTextExtent(dialog->GetTitle(), &title, &line, nullptr, nullptr, &bold);
    EXPECT_GE(dialog->GetSize().x, title + 6 * line) << dialog->GetTitle();
}

TEST_F(DialogWidthsGui, TitlesFitTheirBar)
{
    OnEachDialog([](const DialogCase&, wxDialog* dialog) { ExpectTitleFits(dialog); });
}

// The axis question of Set Geometry Size has three one-letter buttons: it is
// the narrowest box the program shows under a long title.
TEST_F(DialogWidthsGui, TheAxisQuestionsTitleFitsItsBar)
{
    CBrenvik::GetInstance().GetDoc()->SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 30, 10)));
    bool looked = false;
    ModalRecorder::Get().showForReal = true;
    ModalRecorder::Get().lookAtBox = [&](wxDialog* dialog) {
        looked = true;
        EXPECT_TRUE(WaitUntilShown(dialog));
        ExpectTitleFits(dialog);
    };
    RunCommandJson("SetGeometrySize");
    CBrenvik::GetInstance().GetDoc()->SetGeometry(std::make_shared<CPolygonModel2>());
    EXPECT_TRUE(looked);
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Set Geometry Size");
}

// The names of the dialogs laid out in the resource files beside the program.
std::vector<wxString> ResourceDialogs()
{
    std::vector<wxString> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(GetImgDir().c_str()))) {
        if (entry.path().extension() != ".xrc")
            continue;
        wxXmlDocument file;
        if (!file.Load(wxString::FromUTF8(entry.path().string())))
            ADD_FAILURE() << entry.path();
        for (const wxXmlNode* node = file.GetRoot() ? file.GetRoot()->GetChildren() : nullptr; node;
             node = node->GetNext())
            if (node->GetType() == wxXML_ELEMENT_NODE && node->GetAttribute("class") == "wxDialog")
                names.push_back(node->GetAttribute("name"));
    }
    return names;
}

// Every dialog of the resource files, shown in either unit, whatever opens it.
TEST_F(DialogWidthsGui, EveryResourceDialogsTitleFitsItsBar)
{
    const std::vector<wxString> names = ResourceDialogs();
    EXPECT_GE(names.size(), 14u);
    for (const bool mm : {true, false})
        for (const wxString& name : names) {
            SCOPED_TRACE(testing::Message() << name << (mm ? " in mm" : " in inches"));
            prefs.SetBool("DisplayMM", mm);
            auto* dialog = new wxDialog;
            ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(dialog, nullptr, name));
            dialog->Show();
            EXPECT_TRUE(WaitUntilShown(dialog));
            ExpectTitleFits(dialog);
            dialog->Destroy();
            PumpUntilIdle();
        }
}

}  // namespace
