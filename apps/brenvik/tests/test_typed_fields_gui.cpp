// Numbers typed into the real dialogs key by key, as a user types them: every
// text of the shared hostile set (and the forms people write numbers in
// elsewhere) is either wholly a number of the user's decimal convention within
// the field's range, stored as that number, or refused with words that name
// the field, the dialog staying open. Tried under the point-decimal locale the
// tests run in and under a comma-decimal one.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "Brenvik.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MachineLimits.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"
#include "commands/ScaleEdit.h"
#include "bv/json.h"
#include "camlib/OperationLimits.h"
#include "camlib/ToolBuilders.h"
#include "commands/CMDToolpathContour2.h"
#include "commands/dlgArrange.h"
#include "commands/dlgFacingStockPrep.h"
#include "commands/dlgMachineConfig.h"
#include "commands/dlgProgramZero3A.h"
#include "commands/FlipPageValues.h"
#include "commands/dlgFlipOp2.h"
#include "commands/dlgFlipStock.h"
#include "commands/dlgRotateGeometry.h"
#include "commands/dlgScale.h"
#include "commands/dlgSelectDrills.h"
#include "commands/dlgSupportDimensions.h"
#include "ImageSettingsLogic.h"
#include "EditToolDialog.h"
#include "dlgEditTool.h"
#include "dlgImageSettings.h"
#include "dlgTriangulate.h"
#include "dialog_driver.h"
#include "hostile_numbers.h"
#include "job_setup_support.h"
#include "modal_hook.h"
#include "toolkit_complaints.h"
#include "comma_decimal_user.h"
#include "typed_number_oracle.h"
#include "ui_actions.h"

namespace {

// The limits the relief's 3-D export gives its tolerance window, in millimetres.
constexpr double kLeastMeshTolerance = 0.01, kMostMeshTolerance = 10.0;

// The texts every field is tried with.
std::vector<std::string> TypedTexts()
{
    std::vector<std::string> texts;
    for (const HostileNumber& h : HostileNumbers())
        texts.push_back(h.text);
    for (const char* more : {"1e999", "3/4", "1.500,5", "12,5", "1,500", "12.5", "1e-320", "2e", "- 5",
                             "+3", ".5", "5.", "1e2", "0x10", "1 2", "--1", " ", "-inf", "Infinity", "NaN",
                             "2.2250738585072014e-308", "2.225073858507201e-308"})
        texts.push_back(more);
    return texts;
}

// The ends of a field's range and the numbers just past them, written in the
// given decimal convention: an end is taken, a step past it is refused.
std::vector<std::string> EndTexts(double min, double max, bool whole, char separator)
{
    const auto written = [separator](double value) {
        std::string text = fmt::format("{}", value == 0 ? 0.0 : value);
        for (char& c : text)
            if (c == '.')
                c = separator;
        return text;
    };
    const auto step = [whole](double end) { return whole ? 1.0 : std::max(std::abs(end) * 1e-6, 1e-9); };
    return {written(min), written(max), written(min - step(min)), written(max + step(max))};
}

// Sends each character to the field as the native control does: a key press
// and then its character, each through the field's own handlers (its
// validator's and its dialog's among them); a character no handler swallows is
// written where the caret is.
void TypeKeyByKey(wxTextCtrl* field, const std::string& text)
{
    field->SetFocus();
    field->SelectAll();
    field->Remove(0, field->GetLastPosition());
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
        press.m_uniChar = code;
        press.SetEventObject(field);
        press.SetId(field->GetId());
        if (field->GetEventHandler()->ProcessEvent(press))
            continue;
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_uniChar = code;
        key.SetEventObject(field);
        key.SetId(field->GetId());
        if (!field->GetEventHandler()->ProcessEvent(key))
            field->WriteText(wxString(c));
    }
}

// One numeric field of a real dialog.
struct TypedField {
    const wchar_t* name;  // what a refusal must name
    double min, max;      // the field's range, millimetres where it is a length
    bool whole;           // a count or a speed: an integral number
    // Opens the dialog; the drive runs while it is up.
    std::function<void()> open;
    std::function<wxTextCtrl*(wxDialog*)> find;
    std::function<double()> stored;  // what was kept after OK
    std::function<double(double)> kept = [](double typed) { return typed; };
    // How near the stored value must come, relative to it (absolute below 1).
    double tolerance = 1e-9;
    // False where the ends of the field's own range are not the ends the
    // dialog takes: a margin's reach follows from the other fields.
    bool ends = true;
    // The upper end text that is no number is told, where it is not `max`.
    double toldMax = std::numeric_limits<double>::quiet_NaN();
    // The button that takes the text, and whether the window still waits for
    // one after it (by default: its modal loop still runs).
    int okId = wxID_OK;
    std::function<bool(wxDialog*)> waiting = [](wxDialog* d) { return d->IsModal(); };
};

// Words shown since the counts were taken that name the field (in any letter case).
bool Named(std::size_t recorded, std::size_t boxes, const std::wstring& name)
{
    const auto lower = [](std::wstring text) {
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(std::towlower(c));
        return text;
    };
    const std::wstring wanted = lower(name);
    for (std::size_t i = recorded; i < ScriptedPlatform::Get().shown.size(); ++i)
        if (lower(ScriptedPlatform::Get().shown[i].message).find(wanted) != std::wstring::npos)
            return true;
    for (std::size_t i = boxes; i < ModalRecorder::Get().shown.size(); ++i)
        if (lower(ModalRecorder::Get().shown[i].message).find(wanted) != std::wstring::npos)
            return true;
    return false;
}

// What was shown since the counts were taken, for a failure to print.
std::wstring ShownSince(std::size_t recorded, std::size_t boxes)
{
    std::wstring all;
    for (std::size_t i = recorded; i < ScriptedPlatform::Get().shown.size(); ++i)
        all += ScriptedPlatform::Get().shown[i].message + L" | ";
    for (std::size_t i = boxes; i < ModalRecorder::Get().shown.size(); ++i)
        all += ModalRecorder::Get().shown[i].message + L" | ";
    return all;
}

// The field's upper end, as a whole number, among the words shown.
bool RangeNamed(std::size_t recorded, std::size_t boxes, const TypedField& field)
{
    const double told = std::isnan(field.toldMax) ? field.max : field.toldMax;
    return ShownSince(recorded, boxes).find(fmt::format(L"{}", std::trunc(told))) != std::wstring::npos;
}

class TypedFieldsGui : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        ModalRecorder::Get().Reset();
        SetStock(Point(-5, -5, -4), Point(45, 35, 10));
        prefs.SetBool("DisplayMM", true);
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        JobSetupTest::TearDown();
    }

    // Every text into the field, one dialog for as long as it refuses them.
    void TryEveryText(const TypedField& field, char separator)
    {
        // Nor may a window or a refusal make the toolkit complain on the terminal.
        ToolkitComplaints complaints;
        TryEveryTextIn(field, separator);
        const std::vector<std::string> heard = complaints.Heard();
        EXPECT_TRUE(heard.empty()) << heard.front();
    }

    void TryEveryTextIn(const TypedField& field, char separator)
    {
        std::vector<std::string> texts = TypedTexts();
        if (field.ends)
            for (const std::string& end : EndTexts(field.min, field.max, field.whole, separator))
                texts.push_back(end);
        std::size_t next = 0;
        while (next < texts.size()) {
            std::optional<std::size_t> accepted;
            bool shown = false;
            ModalRecorder::Get().drive = [&](wxDialog* dialog) {
                shown = true;
                wxTextCtrl* control = field.find(dialog);
                ASSERT_NE(control, nullptr);
                for (; next < texts.size(); ++next) {
                    const std::string& text = texts[next];
                    const std::size_t recorded = ScriptedPlatform::Get().shown.size();
                    const std::size_t boxes = ModalRecorder::Get().shown.size();
                    TypeKeyByKey(control, text);
                    EXPECT_EQ(control->GetValue().utf8_string(), text) << "every key is kept as typed";
                    PressButton(dialog, field.okId);
                    if (!field.waiting(dialog)) {
                        accepted = next++;
                        return;
                    }
                    EXPECT_TRUE(Named(recorded, boxes, field.name))
                        << "'" << text << "' refused without naming " << ToUtf8(field.name) << ": "
                        << ToUtf8(ShownSince(recorded, boxes));
                    const auto number = OracleNumber(text, separator);
                    EXPECT_FALSE(InRange(field, number)) << "'" << text << "' is a number in range and was refused";
                    // Text that is no number is told the field's range, not
                    // refused for a sign it does not have.
                    if (!number)
                        EXPECT_TRUE(RangeNamed(recorded, boxes, field))
                            << "'" << text << "' refused without the range of " << ToUtf8(field.name) << ": "
                            << ToUtf8(ShownSince(recorded, boxes));
                }
                PressButton(dialog, wxID_CANCEL);
            };
            field.open();
            ASSERT_TRUE(shown) << "the field's dialog never opened";
            if (!accepted)
                break;
            const std::string& text = texts[*accepted];
            const auto oracle = OracleNumber(text, separator);
            ASSERT_TRUE(InRange(field, oracle)) << "'" << text << "' was taken though it is no number within range";
            const double kept = field.kept(*oracle);
            EXPECT_NEAR(field.stored(), kept, field.tolerance * std::max(1.0, std::abs(kept))) << "'" << text << "'";
        }
    }

    static bool InRange(const TypedField& field, const std::optional<double>& value)
    {
        return value && *value >= field.min && *value <= field.max && (!field.whole || std::trunc(*value) == *value);
    }

    // The drill dialog over fresh drills, the row selected as a click would.
    void OpenDrills(long row)
    {
        drills = DrillsToEdit();
        dlgSelectDrills dialog(nullptr, dlgSelectDrills::kDialogId, "Select Drills", wxDefaultPosition,
                               wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
        dialog.metric = true;
        dialog.drills = &drills;
        auto drive = ModalRecorder::Get().drive;
        ModalRecorder::Get().drive = [&, drive](wxDialog* shown) {
            auto* d = dynamic_cast<dlgSelectDrills*>(shown);
            ASSERT_NE(d, nullptr);
            d->drillList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            wxListEvent select(wxEVT_LIST_ITEM_SELECTED, d->drillList->GetId());
            select.SetEventObject(d->drillList);
            select.m_itemIndex = row;
            d->drillList->GetEventHandler()->ProcessEvent(select);
            drive(shown);
        };
        dialog.ShowModal();
        ModalRecorder::Get().drive = drive;
    }
    // The tool editor over a fresh quarter-inch bull nose, kept in inches or
    // in millimetres.
    void OpenToolEditor(bool metric = false)
    {
        tool = std::make_shared<CTool>();
        tool->SetUnits(metric ? Dimension::kMM : Dimension::kInch);
        const double inch = metric ? 25.4 : 1.0;
        tool->SetToolNumber(4);
        tool->SetDiameter(0.25 * inch);
        tool->SetFluteLength(0.25 * inch);
        tool->SetOverallLength(1 * inch);
        tool->SetShaftDiameter(0.25 * inch);
        tool->SetCornerRadius(0.05 * inch);
        tool->SetTaperAngle(2.5);
        tool->SetRPM(12000);
        for (auto setter : {&CTool::SetFeedrate, &CTool::SetPlungerate, &CTool::SetStepover, &CTool::SetDepthPerPass})
            (tool.get()->*setter)(Dimension::FromInch(0.25));
        // Its cutting data in use: held to the operations' ranges.
        tool->SetAutomaticParameters(false);
        CdlgEditTool editor(nullptr, 10091, "Edit Tool", wxDefaultPosition, wxSize(400, 300));
        editor.Edit(tool, false);
    }
    // The tool editor over an untapered end mill whose flutes are as short,
    // and whose body as long, as a tool may have them: its overall length
    // reaches both ends of its range. In inches or in millimetres.
    void OpenEndMillEditor(bool metric)
    {
        tool = std::make_shared<CTool>();
        tool->SetUnits(metric ? Dimension::kMM : Dimension::kInch);
        tool->SetToolNumber(4);
        tool->SetDiameter(metric ? 6 : 0.25);
        tool->SetCornerRadius(0);
        tool->SetFluteLength(metric ? kMinToolFluteLengthMM : kMinToolFluteLengthInch);
        tool->SetOverallLength(metric ? kMaxToolFluteLengthMM : kMaxToolFluteLengthInch);
        // Within the smallest machine's tool diameter (7 mm).
        tool->SetShaftDiameter(metric ? 6 : 0.25);
        tool->SetRPM(12000);
        for (auto setter : {&CTool::SetFeedrate, &CTool::SetPlungerate, &CTool::SetStepover, &CTool::SetDepthPerPass})
            (tool.get()->*setter)(Dimension::FromInch(0.25));
        CdlgEditTool editor(nullptr, 10091, "Edit Tool", wxDefaultPosition, wxSize(400, 300));
        editor.Edit(tool, false);
    }
    static std::vector<drill_group> DrillsToEdit()
    {
        std::vector<drill_group> list(2);
        list[0].spot = true;
        list[0].diameter = 2.54;
        list[0].spotDepth = 3;
        list[0].tipAngle = 90;
        list[1].diameter = 6.35;
        list[1].toolNumber = 2;
        list[1].breakThru = 1.27;
        list[1].tipAngle = 118;
        list[1].plungeRate = 254;
        list[1].rpm = 3000;
        return list;
    }

    std::vector<TypedField> Fields()
    {
        const auto command = [](const char* name, std::function<void()> reset = {}) {
            return [name, reset] {
                if (reset)
                    reset();
                RunCommandJson(name);
            };
        };
        const auto byId = [](int id) {
            return [id](wxDialog* d) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); };
        };
        const auto byXrc = [](const char* name) {
            return [name](wxDialog* d) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(XRCID(name))); };
        };
        const auto byName = [](const char* name) {
            return [name](wxDialog* d) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(name)); };
        };
        const double machineRPM = std::min<double>(kMaxRPM, CBrenvik::GetInstance().GetCurrentMachine().maxRPM);
        const auto byMember = [](wxTextCtrl* dlgSelectDrills::*member) {
            return [member](wxDialog* d) { return dynamic_cast<dlgSelectDrills*>(d)->*member; };
        };
        const auto newOps = [] { job().ClearMachineOps(); };
        // The model is the 40 x 30 x 10 mm box at the origin.
        const auto resetStock = [this] { SetStock(Point(-5, -5, -4), Point(45, 35, 10)); };
        const auto firstOp = [] { return AllOps().empty() ? nullptr : AllOps()[0]; };
        const double modelWidth = 40, modelDepth = 30;
        const auto opValue = [firstOp](const char* key) {
            return [firstOp, key] {
                double value = -1;
                if (const auto op = firstOp())
                    op->ToJSON().Get(key).GetDouble(value, true);
                return value;
            };
        };
        // A stepover typed as a share of the operation's tool.
        const auto shareOfTool = [firstOp](double percent) {
            const auto op = firstOp();
            return op ? op->GetTool()->GetDiameterMM() * percent / 100 : -1.0;
        };
        const auto firstText = [](wxDialog* d) -> wxTextCtrl* {
            for (wxWindow* child : d->GetChildren())
                if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                    return text;
            return nullptr;
        };
        const auto same = [](double typed) { return typed; };
        constexpr double kStockPrecision = 1e-6;
        // A factor field of its own: "Uniform" unticked, as a user does before typing there.
        const auto apart = [](int id) {
            return [id](wxDialog* d) {
                auto* uniform = dynamic_cast<wxCheckBox*>(d->FindWindow(CdlgScale::kUniformId));
                if (uniform && uniform->GetValue()) {
                    uniform->SetValue(false);
                    wxCommandEvent unticked(wxEVT_CHECKBOX, uniform->GetId());
                    unticked.SetInt(0);
                    unticked.SetEventObject(uniform);
                    uniform->GetEventHandler()->ProcessEvent(unticked);
                }
                return dynamic_cast<wxTextCtrl*>(d->FindWindow(id));
            };
        };
        const auto machineField = [](wxTextCtrl* dlgMachineConfig::*member) {
            return [member](wxDialog* d) { return dynamic_cast<dlgMachineConfig*>(d)->*member; };
        };
        return {
            {L"Max Depth", -kMaxSetupLengthMM, kMaxSetupLengthMM, false, command("setmaxdepth"),
             [](wxDialog* d) { return dynamic_cast<wxTextCtrl*>(d->FindWindow("tcDepth_")); },
             [] { return job().GetMaxDepth(); }, [](double typed) { return std::abs(typed); }},
            {L"X", -kMaxSetupPositionMM, kMaxSetupPositionMM, false, command("SetProgramZero3a"),
             byId(ID_ZERO_X_FIELD), [] { return job().GetProgramZero().x; }},
            {L"Y", -kMaxSetupPositionMM, kMaxSetupPositionMM, false, command("SetProgramZero3a"),
             byId(ID_ZERO_Y_FIELD), [] { return job().GetProgramZero().y; }},
            {L"Z", -kMaxSetupPositionMM, kMaxSetupPositionMM, false, command("SetProgramZero3a"),
             byId(ID_ZERO_Z_FIELD), [] { return job().GetProgramZero().z; }},
            // No factor takes the model beyond a job's reach: 2500 times its 40 mm.
            {L"Scale X", kMinScaleFactor, kMaxSetupPositionMM / modelWidth, false, command("ScaleGeometry", [this] { LoadBox(); }),
             byId(CdlgScale::kXId),
             [modelWidth] { return doc().GetGeometry()->GetBoundingBox(true).GetSize().x / modelWidth; }},
            // A stock size shown as zero is no size: the least is what shows as
            // 0.001. The stock keeps single-precision corners.
            {L"X", 0.0005, machine_limits::kMaxTravelMM, false, command("definestock2", resetStock), byXrc("idXSize"),
             [] { return StockBox().GetSize().x; }, same, kStockPrecision},
            {L"Left Margin", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false, command("definestock2", resetStock),
             byXrc("idLeftMargin"), [] { return -StockBox().GetMin().x; }, same, kStockPrecision, false},
            {L"RPM", kMinRPM, kMaxRPM, true, command("parallel_finish_toolpath", newOps), byXrc("idRPM"),
             [firstOp] { return firstOp() ? firstOp()->GetRPM() : -1.0; }},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("parallel_finish_toolpath", newOps),
             byXrc("idFeedrate"), [firstOp] { return firstOp() ? firstOp()->GetFeedrate().GetMM() : -1.0; }},
            {L"Tool Number", kMinToolNumber, kMaxToolNumber, true, [this] { OpenDrills(1); },
             byMember(&dlgSelectDrills::toolNumberText), [this] { return drills[1].toolNumber; }},
            {L"RPM", kDrillRpmRange.min, kDrillRpmRange.max, true, [this] { OpenDrills(1); }, byMember(&dlgSelectDrills::rpmText),
             [this] { return drills[1].rpm; }},
            {L"Plunge Rate", kDrillPlungeFloor, kMaxDrillPlungeMM, false, [this] { OpenDrills(1); },
             byMember(&dlgSelectDrills::plungeText), [this] { return drills[1].plungeRate; }},
            {L"Taper Angle", 0, kMaxToolTaperAngle, false, [this] { OpenToolEditor(); }, byName("Taper Angle"),
             [this] { return tool->GetTaperAngle(); }},
            {L"Tool Number", kMinToolNumber, kMaxToolNumber, true, [this] { OpenToolEditor(); },
             byName("Tool Number"), [this] { return tool->GetToolNumber(); }},
            // The machine's limit names the speed "RPM", as the field's own range
            // does; text that is no speed is told the range of any tool's.
            {L"RPM", kMinRPM, machineRPM, true, [this] { OpenToolEditor(); }, byName("Spindle Speed (RPM)"),
             [this] { return tool->GetRPM(); }, same, 1e-9, true, kMaxRPM},
            // A spot drill's diameter: any number above zero.
            {L"Diameter", std::numeric_limits<double>::min(), kMaxDrillDiameterMM, false, [this] { OpenDrills(0); },
             byMember(&dlgSelectDrills::diameterText), [this] { return drills[0].diameter; }},
            {L"Extra Breakthru", kDrillDepthRange.min, kDrillDepthRange.max, false, [this] { OpenDrills(1); },
             byMember(&dlgSelectDrills::depthText), [this] { return drills[1].breakThru; }},
            {L"Scale Z", kMinScaleFactor, kMaxScaleFactor, false, command("ScaleGeometry", [this] { LoadBox(); }),
             apart(CdlgScale::kZId),
             [] { return doc().GetGeometry()->GetBoundingBox(true).GetSize().z / 10.0; }},
            {L"Z", 0.0005, machine_limits::kMaxTravelMM, false, command("definestock2", resetStock), byXrc("idZSize"),
             [] { return StockBox().GetSize().z; }, same, kStockPrecision},
            {L"Top Margin", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false,
             command("definestock2", resetStock), byXrc("idTopMargin"), [] { return StockBox().GetMax().z - 10.0; },
             same, kStockPrecision, false},
            // The operation dialogs, each value as the operation keeps it (millimetres).
            {L"Step Down", kMinStepdownMM, kMaxStepdownMM, false, command("roughing_toolpath", newOps),
             byXrc("idDepthPerPass"), opValue("stepdown")},
            {L"Stock To Leave", 0, kMaxStockToLeaveMM, false, command("roughing_toolpath", newOps),
             byXrc("idStockToLeave"), opValue("stockToLeave")},
            {L"Stepover", kMinStepoverPercent, kMaxStepoverPercent, false, command("roughing_toolpath", newOps),
             byXrc("idStepover"), opValue("stepover"), shareOfTool},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("roughing_toolpath", newOps),
             byXrc("idPlungeRate"), opValue("plungerate")},
            {L"Angle", kMinSlopeAngle, kMaxSlopeAngle, false, command("waterline_finish_toolpath", newOps),
             byXrc("idAngle"), opValue("minAngle")},
            {L"Step Down", kMinWaterlineStepdownMM, kMaxWaterlineStepdownMM, false,
             command("waterline_finish_toolpath", newOps), byXrc("idStepdown"), opValue("stepdown")},
            {L"RPM", kMinRPM, kMaxRPM, true, command("pencil_finish_toolpath", newOps), byXrc("idRPM"),
             opValue("rpm")},
            {L"Threshold Angle", kMinThresholdAngle, kMaxSlopeAngle, false, command("finishing3d_toolpath", newOps),
             byXrc("idAngle"), opValue("maxAngle")},
            {L"Depth per Pass", kMinStepdownMM, kMaxStepdownMM, false, command("finishing3d_toolpath", newOps),
             byXrc("idStepdown"), opValue("stepdown")},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("finishing3d_toolpath", newOps), byXrc("idFeedrate"),
             opValue("feedrate")},
            {L"Max Depth", 0, kMaxStockPassDepthMM, false, command("facing_toolpath", newOps),
             byId(kStockPassMaxDepthId), opValue("maxDepth")},
            {L"Distance Around Stock", 0, kMaxStockPassDistanceMM, false, command("facing_toolpath", newOps),
             byId(kStockPassDistanceId), opValue("extraDistance")},
            {L"Step Down", 0, kMaxStockPassStepdownMM, false, command("StockPrepToolpath", newOps),
             byId(kStockPassStepdownId), opValue("stepdown")},
            {L"Stepover", kMinStepoverPercent, kMaxStepoverPercent, false, command("StockPrepToolpath", newOps),
             byId(kStockPassStepoverId), opValue("stepover"), shareOfTool},
            {L"Height Above Stock", 0.0005, kRetractHeightRange.max, false, command("RetractHeight"), firstText,
             [] { return job().GetRetractHeight(); }},
            // A machine's record: the power's fraction is cut off before it is checked.
            {L"Spindle Power", machine_limits::kMinPowerWatts, std::nextafter(machine_limits::kMaxPowerWatts + 1.0, 0.0),
             false, [this] { EditMachine(); }, machineField(&dlgMachineConfig::powerText),
             [this] { return edited.spindlePowerWatts; }},
            {L"Minimum RPM", machine_limits::kMinMinRPM, machine_limits::kMaxMinRPM, true, [this] { EditMachine(); },
             machineField(&dlgMachineConfig::minRPMText), [this] { return edited.minRPM; }},
            {L"RPM Rounding", machine_limits::kMinRoundRPM, machine_limits::kMaxRoundRPM, true,
             [this] { EditMachine(); }, machineField(&dlgMachineConfig::roundRPMText),
             [this] { return edited.roundRPM; }},
            {L"Feedrate", machine_limits::kMinFeedMM, machine_limits::kMaxFeedMM, false, [this] { EditMachine(); },
             machineField(&dlgMachineConfig::maxFeedrateText), [this] { return edited.maxFeedrate; }},
            {L"Y Travel", machine_limits::kMinTravelMM, machine_limits::kMaxTravelMM, false, [this] { EditMachine(); },
             machineField(&dlgMachineConfig::yTravelText), [this] { return edited.y; }},
            {L"Stepover", kMinStepoverPercent, kMaxStepoverPercent, false, command("parallel_finish_toolpath", newOps),
             byXrc("idStepover"), opValue("stepover"), shareOfTool},
            {L"Step Down", kMinStepdownMM, kMaxStepdownMM, false, command("cutout_toolpath", newOps),
             byXrc("idDepthPerPass"), opValue("stepdown")},
            // The cutout's ramp as it can cut it: no other is taken.
            {L"Angle", kMinCutoutAngle, kMaxCutoutAngle, false, command("cutout_toolpath", newOps), byXrc("idAngle"),
             opValue("rampAngle")},
            // A metric tool's lengths and rates, shown and typed in millimetres;
            // a length that shows as zero is none.
            // Its rates and depth as the operations take them.
            {L"Depth per Pass", kMinStepdownMM, kMaxStepdownMM, false, [this] { OpenToolEditor(true); },
             byName("Depth per Pass"), [this] { return tool->GetDepthPerPass().GetMM(); }},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, [this] { OpenToolEditor(true); }, byName("Feedrate"),
             [this] { return tool->GetFeedrate().GetMM(); }},
            {L"Z", ImageSettingsLogic::kMinDepthMM, ImageSettingsLogic::kMaxSizeMM, false, [this] { OpenImageSettings(); },
             byId(CdlgImageSettings::kZSizeId), [this] { return image[2]; }},
            {L"Y", -360, 360, false, [this] { OpenRotation(); }, byId(dlgRotateGeometry::ID_ANGLE_Y),
             [this] { return turned[1]; }},
            // The quick flip's pages.
            {L"Stock Thickness", 0, kFlipStockMaxMM, false, [this] { OpenFlipStock(); }, byId(10006),
             [this] { return flipped; }},
            {L"Bottom Offset", 0, kFlipOpMaxMM, false, [this] { OpenFlipOperations(); }, byId(10001),
             [this] { return flipped; }},
            // A support's bar: its sizes within a machine's travel, its height among a job's positions.
            {L"Height", 0.0005, machine_limits::kMaxTravelMM, false, [this] { OpenSupportDimensions(kSupportMiddle); },
             byId(CdlgSupportDimensions::kHeightId), [this] { return support[1]; }},
            {L"Width", 0.0005, machine_limits::kMaxTravelMM, false, [this] { OpenSupportDimensions(kSupportMiddle); },
             byId(CdlgSupportDimensions::kWidthId), [this] { return support[0]; }},
            {L"Other", -kMaxSetupPositionMM, kMaxSetupPositionMM, false,
             [this] { OpenSupportDimensions(kSupportOther); }, byId(CdlgSupportDimensions::kOtherTextId),
             [this] { return support[2]; }},
            // The other axes of the windows above.
            {L"Scale Y", kMinScaleFactor, kMaxSetupPositionMM / modelDepth, false,
             command("ScaleGeometry", [this] { LoadBox(); }), apart(CdlgScale::kYId),
             [modelDepth] { return doc().GetGeometry()->GetBoundingBox(true).GetSize().y / modelDepth; }},
            {L"Y", 0.0005, machine_limits::kMaxTravelMM, false, command("definestock2", resetStock), byXrc("idYSize"),
             [] { return StockBox().GetSize().y; }, same, kStockPrecision},
            {L"X", -360, 360, false, [this] { OpenRotation(); }, byId(dlgRotateGeometry::ID_ANGLE_X),
             [this] { return turned[0]; }},
            {L"Z", -360, 360, false, [this] { OpenRotation(); }, byId(dlgRotateGeometry::ID_ANGLE_Z),
             [this] { return turned[2]; }},
            {L"Stock Width", 0, kFlipStockMaxMM, false, [this] { OpenFlipStock(); }, byId(10004),
             [this] { return flipStock.x; }},
            {L"Stock Height", 0, kFlipStockMaxMM, false, [this] { OpenFlipStock(); }, byId(10005),
             [this] { return flipStock.y; }},
            // The flip's passes switched on, each with a tool: their lengths are checked.
            {L"Facing Depth", 0, kFlipOpMaxMM, false, [this] { OpenFlipOperations(true); }, byId(10005),
             [this] { return flipOps[1]; }},
            {L"Edge Distance", 0, kFlipOpMaxMM, false, [this] { OpenFlipOperations(true); }, byId(10007),
             [this] { return flipOps[2]; }},
            {L"Edge Depth", 0, kFlipOpMaxMM, false, [this] { OpenFlipOperations(true); }, byId(10008),
             [this] { return flipOps[3]; }},
            // The facing dialog's speeds, and the stock-edge dialog's distance
            // (its refusal keeps the facing dialog's name for it).
            {L"RPM", kMinRPM, kMaxRPM, true, command("facing_toolpath", newOps), byId(kStockPassRpmId),
             [firstOp] { return firstOp() ? firstOp()->GetRPM() : -1.0; }},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("facing_toolpath", newOps), byId(kStockPassFeedrateId),
             [firstOp] { return firstOp() ? firstOp()->GetFeedrate().GetMM() : -1.0; }},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("facing_toolpath", newOps),
             byId(kStockPassPlungeRateId), opValue("plungerate")},
            {L"Distance to Remove", 0, kMaxStockPassDistanceMM, false, command("StockPrepToolpath", newOps),
             byId(kStockPassDistanceId), opValue("xMargin")},
            {L"Max Depth", 0, kMaxStockPassDepthMM, false, command("StockPrepToolpath", newOps),
             byId(kStockPassMaxDepthId), opValue("maxDepth")},
            // The rest of a machine's record.
            {L"Maximum RPM", machine_limits::kMinMaxRPM, machine_limits::kMaxMaxRPM, true, [this] { EditMachine(); },
             machineField(&dlgMachineConfig::maxRPMText), [this] { return edited.maxRPM; }},
            {L"X Travel", machine_limits::kMinTravelMM, machine_limits::kMaxTravelMM, false, [this] { EditMachine(); },
             machineField(&dlgMachineConfig::xTravelText), [this] { return edited.x; }},
            {L"Z Travel", machine_limits::kMinTravelMM, machine_limits::kMaxTravelMM, false, [this] { EditMachine(); },
             machineField(&dlgMachineConfig::zTravelText), [this] { return edited.z; }},
            // A square picture's X and Y, each as large as a relief is made.
            {L"X", ImageSettingsLogic::kMinSideMM, ImageSettingsLogic::kMaxSizeMM, false,
             [this] { OpenImageSettings(true); }, byId(CdlgImageSettings::kXSizeId), [this] { return image[0]; }},
            {L"Y", ImageSettingsLogic::kMinSideMM, ImageSettingsLogic::kMaxSizeMM, false,
             [this] { OpenImageSettings(true); }, byId(CdlgImageSettings::kYSizeId), [this] { return image[1]; }},
            {L"Max Drill Depth", kDrillDepthRange.min, kDrillDepthRange.max, false, [this] { OpenDrills(0); },
             byMember(&dlgSelectDrills::depthText), [this] { return drills[0].spotDepth; }},
            // The stock's other margins around the 40 x 30 x 10 mm model.
            {L"Right Margin", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false,
             command("definestock2", resetStock), byXrc("idRightMargin"), [] { return StockBox().GetMax().x - 40.0; },
             same, kStockPrecision, false},
            {L"Front Margin", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false,
             command("definestock2", resetStock), byXrc("idFrontMargin"), [] { return -StockBox().GetMin().y; },
             same, kStockPrecision, false},
            {L"Back Margin", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false,
             command("definestock2", resetStock), byXrc("idBackMargin"), [] { return StockBox().GetMax().y - 30.0; },
             same, kStockPrecision, false},
            {L"Bottom Margin", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false,
             command("definestock2", resetStock), byXrc("idBottomMargin"), [] { return -StockBox().GetMin().z; },
             same, kStockPrecision, false},
            // The operation windows' other speeds and rates.
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("roughing_toolpath", newOps), byXrc("idFeedrate"),
             opValue("feedrate")},
            {L"RPM", kMinRPM, kMaxRPM, true, command("roughing_toolpath", newOps), byXrc("idRPM"), opValue("rpm")},
            // The ramp's angle as the operation keeps it: no other is taken.
            {L"Ramp Angle", kMinEntryAngle, kMaxEntryAngle, false, command("roughing_toolpath", newOps),
             byXrc("idRampAngle"), opValue("entryAngle")},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("waterline_finish_toolpath", newOps),
             byXrc("idFeedrate"), opValue("feedrate")},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("waterline_finish_toolpath", newOps),
             byXrc("idPlungeRate"), opValue("plungerate")},
            {L"RPM", kMinRPM, kMaxRPM, true, command("waterline_finish_toolpath", newOps), byXrc("idRPM"),
             opValue("rpm")},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("cutout_toolpath", newOps), byXrc("idFeedrate"),
             opValue("feedrate")},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("cutout_toolpath", newOps),
             byXrc("idPlungeRate"), opValue("plungerate")},
            {L"RPM", kMinRPM, kMaxRPM, true, command("cutout_toolpath", newOps), byXrc("idRPM"), opValue("rpm")},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("parallel_finish_toolpath", newOps),
             byXrc("idPlungeRate"), opValue("plungerate")},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, command("pencil_finish_toolpath", newOps), byXrc("idFeedrate"),
             opValue("feedrate")},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("pencil_finish_toolpath", newOps),
             byXrc("idPlungeRate"), opValue("plungerate")},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, command("finishing3d_toolpath", newOps),
             byXrc("idPlungeRate"), opValue("plungerate")},
            {L"RPM", kMinRPM, kMaxRPM, true, command("finishing3d_toolpath", newOps), byXrc("idRPM"), opValue("rpm")},
            {L"Stepover", kMinStepoverPercent, kMaxStepoverPercent, false, command("finishing3d_toolpath", newOps),
             byXrc("idStepover"), opValue("stepover"), shareOfTool},
            // The tool library's editor over a 6 mm flat end mill with speeds of its own.
            {L"Flute Diameter", kMinToolDiameterMM, kMaxToolDiameterMM, false, [this] { EditLibraryTool(); },
             byXrc("idFluteDiameter"), [this] { return tool->GetDiameterMM(); }},
            {L"Flute Length", kMinToolFluteLengthMM, kMaxToolFluteLengthMM, false, [this] { EditLibraryTool(); },
             byXrc("idFluteLength"), [this] { return tool->GetFluteLengthMM(); }},
            {L"Shaft Diameter", kMinToolShaftMM, kMaxToolShaftMM, false, [this] { EditLibraryTool(); },
             byXrc("idShaftDiameter"), [this] { return tool->GetShaftDiameterMM(); }},
            // Never shorter than the 20 mm flutes: a shorter one is refused, from theirs up.
            {L"Overall Length", 20.0, kMaxToolFluteLengthMM, false, [this] { EditLibraryTool(); },
             byXrc("idOverallLength"), [this] { return tool->GetOverallLengthMM(); }},
            // A flat cutter's corner reaches its radius at most.
            {L"Corner Radius", 0, 3, false, [this] { EditLibraryTool(); }, byXrc("idCornerRadius"),
             [this] { return tool->GetCornerRadiusMM(); }},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, [this] { EditLibraryTool(); }, byXrc("idFeedrate"),
             [this] { return tool->GetFeedrate().GetMM(); }},
            {L"Plunge Rate", 0, kMaxRateMM, false, [this] { EditLibraryTool(); }, byXrc("idPlungerate"),
             [this] { return tool->GetPlungerate().GetMM(); }},
            // A tool's speed no faster than the machine turns.
            {L"RPM", kMinRPM, machineRPM, true, [this] { EditLibraryTool(); }, byXrc("idRPM"),
             [this] { return tool->GetRPM(); }},
            {L"Stepover", kMinStepoverPercent, kMaxStepoverPercent, false, [this] { EditLibraryTool(); },
             byXrc("idStepover"), [this] { return tool->GetStepoverPercent(); }, same, 1e-9},
            {L"Step down", kMinStepdownMM, kMaxStepdownMM, false, [this] { EditLibraryTool(); }, byXrc("idStepdown"),
             [this] { return tool->GetDepthPerPass().GetMM(); }},
            {L"Tool Number", kMinToolNumber, kMaxToolNumber, true, [this] { EditLibraryTool(); },
             byXrc("idToolNumber"), [this] { return tool->GetToolNumber(); }},
            // The code-built tool editor's overall length, in the tool's own unit,
            // held to the range of the library's editor (which a job keeps a tool to).
            {L"Overall Length", kMinToolFluteLengthMM, kMaxToolFluteLengthMM, false,
             [this] { OpenEndMillEditor(true); }, byName("Overall Length"),
             [this] { return tool->GetOverallLength(); }},
            {L"Overall Length", kMinToolFluteLengthInch, kMaxToolFluteLengthInch, false,
             [this] { OpenEndMillEditor(false); }, byName("Overall Length"),
             [this] { return tool->GetOverallLength(); }},
            // The contour and pocket window, one path picked.
            {L"Step Down", kMinStepdownMM, kMaxStepdownMM, false, [this] { OpenContour(false); },
             byXrc("idDepthPerPass"), [this] { return contour.stepdown; }},
            {L"Feedrate", kMinRateMM, kMaxRateMM, false, [this] { OpenContour(false); }, byXrc("idFeedrate"),
             [this] { return contour.feedrate; }},
            {L"Plunge Rate", kMinPlungeRateMM, kMaxRateMM, false, [this] { OpenContour(false); },
             byXrc("idPlungeRate"), [this] { return contour.plungerate; }},
            {L"RPM", kMinRPM, kMaxRPM, true, [this] { OpenContour(false); }, byXrc("idRPM"),
             [this] { return contour.rpm; }},
            {L"Stepover", kMinStepoverPercent, kMaxStepoverPercent, false, [this] { OpenContour(true); },
             byXrc("idStepover"), [this] { return contour.stepoverPercent; }},
            // The relief's mesh tolerance, between the limits its command gives.
            {L"Tolerance", kLeastMeshTolerance, kMostMeshTolerance, false, [this] { OpenTriangulate(); },
             byId(dlgTriangulate::kToleranceId), [this] { return meshTolerance; }, same, 1e-9, true,
             std::numeric_limits<double>::quiet_NaN(), wxID_OK, [](wxDialog* d) { return d->IsShown(); }},
            // The arrange window's offset: the model moves by it, as far as a
            // machine's largest travel either way. Align takes it; the window stays.
            {L"Offset Distance", -machine_limits::kMaxTravelMM, machine_limits::kMaxTravelMM, false,
             [this] { OpenArrange(); }, byId(dlgArrange::ID_OFFSET), [this] { return arranged.offset.value_or(-1e9); },
             same, 1e-9, true, std::numeric_limits<double>::quiet_NaN(), dlgArrange::ID_ALIGN,
             [this](wxDialog*) { return !arranged.offset; }},
        };
    }

    // The picture's settings over a 1000 x 500 pixel image at ten pixels a
    // millimetre, or, free to resize, over a square one at one: every size
    // then stays within what a relief holds and needs no question about its
    // resolution.
    void OpenImageSettings(bool resize = false)
    {
        CdlgImageSettings dialog(nullptr, CdlgImageSettings::kDialogId, "Image Settings", wxDefaultPosition,
                                 wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        dialog.SetPixelWidth(1000);
        dialog.SetPixelHeight(resize ? 1000 : 500);
        dialog.SetXSize(100);
        dialog.SetYSize(resize ? 100 : 50);
        dialog.SetZSize(10);
        dialog.SetMetric(true);
        dialog.SetAllowResize(resize);
        dialog.SetPixelsPerMM(resize ? 1 : 10);
        if (dialog.ShowModal() == wxID_OK)
            image = {dialog.GetXSize(), dialog.GetYSize(), dialog.GetZSize()};
        else
            image = {-1, -1, -1};
    }

    // The quick flip's stock page over a 40 x 30 x 10 mm part in a 50 x 40 x 20 mm block.
    void OpenFlipStock()
    {
        dlgFlipStock page(nullptr, 10000, "Quick Flip Setup");
        page.geometrySize = Point(40, 30, 10);
        page.stockSize = Point(50, 40, 20);
        flipStock = page.Run() ? page.stockSize : Point(-1, -1, -1);
        flipped = flipStock.z;
    }
    // The quick flip's operations page, both passes off or both on with a tool each.
    void OpenFlipOperations(bool passes = false)
    {
        dlgFlipOp2 page(nullptr, 10000, "Quick Flip Setup");
        page.geometryOffset = page.faceDepth = page.edgeDistance = 2;
        page.edgeDepth = 8;
        page.faceEnabled = page.edgeEnabled = passes;
        if (passes) {
            page.faceTool = std::make_shared<CTool>();
            page.faceTool->SetUnits(Dimension::kMM);
            page.faceTool->SetDiameter(25);
            page.edgeTool = std::make_shared<CTool>();
            page.edgeTool->SetUnits(Dimension::kMM);
            page.edgeTool->SetDiameter(6);
        }
        if (page.Run())
            flipOps = {page.geometryOffset, page.faceDepth, page.edgeDistance, page.edgeDepth};
        else
            flipOps = {-1, -1, -1, -1};
        flipped = flipOps[0];
    }

    // The tool library's editor over a 6 mm metric flat end mill whose speeds
    // are its own, not worked out.
    void EditLibraryTool()
    {
        tool = std::make_shared<CTool>();
        tool->SetUnits(Dimension::kMM);
        tool->SetToolNumber(3);
        tool->SetDiameter(6);
        tool->SetFluteLength(20);
        // As long as a tool may be: the flutes reach the end of their range.
        tool->SetOverallLength(kMaxToolFluteLengthMM);
        tool->SetShaftDiameter(6);
        tool->SetCornerRadius(0);
        tool->SetRPM(12000);
        tool->SetFeedrate(Dimension::FromMM(1000));
        tool->SetPlungerate(Dimension::FromMM(300));
        tool->SetStepover(Dimension::FromMM(2.4));
        tool->SetDepthPerPass(Dimension::FromMM(1));
        tool->SetAutomaticParameters(false);
        if (!EditToolDialog::EditTool(tool, nullptr))
            tool = std::make_shared<CTool>();
    }

    // The contour or pocket window over a 6 mm end mill and one picked path.
    void OpenContour(bool pocket)
    {
        ContourDialog dialog(nullptr);
        ASSERT_TRUE(dialog.IsComplete()) << ToUtf8(dialog.Problem());
        dialog.values.tool = MakeEndMill(8, 6.0 / 25.4, 0.5, 0.25, 2.0, 2);
        dialog.values.stepoverPercent = 40;
        dialog.values.stepdown = 1;
        dialog.values.feedrate = 1000;
        dialog.values.plungerate = 300;
        dialog.values.rpm = 12000;
        dialog.values.polylineCount = 1;
        dialog.values.isPocket = pocket;
        dialog.values.displayMM = true;
        contour = ContourValues{};
        contour.stepoverPercent = contour.stepdown = contour.feedrate = contour.plungerate = -1;
        contour.rpm = -1;
        if (dialog.Run() == wxID_OK)
            contour = dialog.values;
    }

    // The relief's tolerance window, shown without a modal loop as its command
    // shows it; Save takes the text and hides the window.
    void OpenTriangulate()
    {
        auto* dialog = new dlgTriangulate(nullptr, dlgTriangulate::kDialogId, "Save As 3D", wxDefaultPosition,
                                          wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
        dialog->ShowWithLimits(Dimension::FromMM(kLeastMeshTolerance), Dimension::FromMM(kMostMeshTolerance),
                               Dimension::FromMM(0.2));
        ModalRecorder::Get().drive(dialog);
        meshTolerance = !dialog->IsShown() && dialog->GetReturnCode() == wxID_OK ? dialog->GetTolerance().GetMM() : -1;
        dialog->Destroy();
        PumpUntilIdleAndDeleted();
    }

    // The arrange window, shown without a modal loop with a part selected.
    void OpenArrange()
    {
        dlgArrange::ForgetLastAlignment();
        arranged.offset.reset();
        auto* dialog = new dlgArrange(nullptr, wxID_ANY, "Arrange", wxDefaultPosition, wxDefaultSize,
                                      wxDEFAULT_DIALOG_STYLE);
        dialog->SetTarget(&arranged);
        dialog->EnableGroups(1);
        dialog->Show();
        ModalRecorder::Get().drive(dialog);
        dialog->SetTarget(nullptr);
        dialog->Destroy();
        PumpUntilIdleAndDeleted();
    }
    struct ArrangeTarget : dlgArrangeTarget {
        void FlipSelected() override {}
        void AlignZ(bool, double offsetMM) override { offset = offsetMM; }
        void Done() override {}
        void Cancel() override {}
        std::optional<double> offset;  // the last alignment asked for
    };

    // The rotation's angles, none turned yet.
    void OpenRotation()
    {
        dlgRotateGeometry dialog(nullptr, wxID_ANY, "Rotate Geometry", wxDefaultPosition, wxDefaultSize,
                                 wxDEFAULT_DIALOG_STYLE);
        if (dialog.ShowModal() == wxID_OK)
            turned = {dialog.angleX, dialog.angleY, dialog.angleZ};
        else
            turned = {-1000, -1000, -1000};
    }

    // The support dimensions of a bar on a part 10 mm high, placed as `alignment` says.
    void OpenSupportDimensions(int alignment)
    {
        prefs.SetInt("SupportAlignment", alignment);
        CdlgSupportDimensions dialog(nullptr, 10018, "Support Dimensions", wxDefaultPosition, wxDefaultSize,
                                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        Dimension width = Dimension::FromMM(5), height = Dimension::FromMM(3), z = Dimension::FromMM(2);
        support = {-1, -1, -1};
        if (dialog.Edit(width, height, z, Dimension::FromMM(10), Dimension::FromMM(0)) == wxID_OK)
            support = {width.GetMM(), height.GetMM(), z.GetMM()};
    }

    // The machine dialog over a copy of the current machine, with its speed
    // range as wide as its fields take.
    void EditMachine()
    {
        dlgMachineConfig dialog(nullptr, wxID_ANY, "Machine Configuration", wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE);
        dialog.machine = CBrenvik::GetInstance().GetCurrentMachine();
        dialog.machine.minRPM = machine_limits::kMinMinRPM;
        dialog.machine.maxRPM = machine_limits::kMaxMaxRPM;
        dialog.displayMM = true;
        edited = MachineDefinition();
        if (dialog.ShowModal() == wxID_OK)
            edited = dialog.machine;
    }

    std::vector<drill_group> drills;
    std::shared_ptr<CTool> tool;
    MachineDefinition edited;
    std::array<double, 3> image{-1, -1, -1};  // the picture's X, Y and Z last confirmed
    std::array<double, 3> turned{-1000, -1000, -1000};  // the angles X, Y and Z last confirmed
    double flipped = -1;
    Point flipStock{-1, -1, -1};
    std::array<double, 4> flipOps{};  // bottom offset, facing depth, edge distance and edge depth
    double meshTolerance = -1;
    ContourValues contour;
    ArrangeTarget arranged;
    std::array<double, 3> support{};  // width, height and position of the last support confirmed
};


}  // namespace

TEST(TypedNumberOracle, AgreesWithTheFiguresOfTheRule)
{
    EXPECT_FALSE(OracleNumber("1e999", '.'));
    EXPECT_FALSE(OracleNumber("1e-320", '.'));
    EXPECT_FALSE(OracleNumber("1,500", '.'));
    EXPECT_FALSE(OracleNumber("3/4", '.'));
    EXPECT_FALSE(OracleNumber("1.500,5", ','));
    EXPECT_EQ(OracleNumber("12,5", ','), 12.5);
    EXPECT_EQ(OracleNumber("-0", '.'), 0.0);
}

TEST_F(TypedFieldsGui, EveryTextIsANumberInRangeOrRefusedNamingTheField)
{
    for (const TypedField& field : Fields()) {
        SCOPED_TRACE(ToUtf8(field.name));
        TryEveryText(field, '.');
    }
}

TEST_F(TypedFieldsGui, UnderACommaLocaleTheCommaIsTheSeparatorAndThePointIsRefused)
{
    CommaDecimalUser user;
    if (!user.active)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    for (const TypedField& field : Fields()) {
        SCOPED_TRACE(ToUtf8(field.name));
        TryEveryText(field, ',');
    }
}

// The figure a user met: "1e999" typed on the keyboard into Max Depth stored 1999.
TEST_F(TypedFieldsGui, ANumberTooLargeTypedOnTheKeyboardIsRefusedNotShortened)
{
    const double before = job().GetMaxDepth();
    std::wstring shown;
    bool stayed = false;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("tcDepth_"));
        ASSERT_TRUE(WaitUntilShown(dialog));
        ASSERT_TRUE(FocusWindow(field));
        field->SelectAll();
        TypeText("1e999");
        shown = field->GetValue().ToStdWstring();
        PressButton(dialog, wxID_OK);
        stayed = dialog->IsModal();
        if (stayed)
            PressButton(dialog, wxID_CANCEL);
    };
    RunCommandJson("setmaxdepth");
    EXPECT_EQ(shown, L"1e999");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(job().GetMaxDepth(), before);
    ASSERT_FALSE(platform().shown.empty());
    EXPECT_EQ(platform().shown.back().message, L"Max Depth must be between '0.000' and '10000.000'");
}
