#pragma once
// The tool editors' range of each tool value, written out from their
// descriptions (no constant of the program's is used for it), and a tool with
// one value set, taken through a job's save and reopening and a tool library
// file: what the editors make must come back exactly, from either.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/dimension.h"
#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/SetupValueCheck.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/ToolLibrary.h"

#include "../../bv/tests/temp_dir.h"
#include "DocTestSupport.h"
#include "finish_job_text.h"

#include <gtest/gtest.h>

// A tool value as the tool editors take it, each unit with its own ends
// (millimetres; inches), transcribed from the editors' descriptions; the
// taper and the number have no unit.
struct ToolEditorRule {
    const char* key;   // the member of the tool's saved form
    const char* name;  // the editors' name for it
    double leastMM, mostMM, leastInch, mostInch;
    bool length = true;
    bool whole = false;
    // Cutting data, asked while the tool's automatic flag is off; a share of
    // the diameter (%) for the stepover.
    bool cutting = false;
    bool share = false;
};
inline const ToolEditorRule kToolEditorRules[] = {
    {"diameter", "Flute Diameter", 0.01, 100.0, 0.001, 4.0},
    {"fluteLength", "Flute Length", 0.1, 200.0, 0.005, 8.0},
    {"overallLength", "Overall Length", 0.1, 200.0, 0.005, 8.0},
    {"shaftDiameter", "Shaft Diameter", 1.0, 40.0, 0.05, 2.0},
    {"taperAngle", "Taper Angle", 0.0, 80.0, 0.0, 80.0, false},  // no steeper flank than a tool may have
    {"toolNumber", "Tool Number", 1.0, 10000.0, 1.0, 10000.0, false, true},
    // What an operation takes from the tool: the rates per minute and the
    // speed, the stepover as a share of the diameter, the depth per pass,
    // which cannot be 0 (it would never descend; the operations' step-down).
    {"feedrate", "Feedrate", 1.0, 10000.0, 0.1, 1000.0, true, false, true},
    {"plungerate", "Plunge Rate", 0.0, 10000.0, 0.0, 1000.0, true, false, true},
    {"rpm", "RPM", 100.0, 100000.0, 100.0, 100000.0, false, true, true},
    {"stepover", "Stepover", 1.0, 100.0, 1.0, 100.0, false, false, true, true},
    {"depthPerPass", "Depth per Pass", 0.001, 50.0, 0.0001, 2.0, true, false, true},
};

// A 6 mm (or quarter-inch) end mill with one value set as typed in its unit,
// the others moved only as far as that value needs (flutes no longer than
// the tool, a corner within the cutter).
inline std::shared_ptr<CTool> ToolWithValue(const ToolEditorRule& rule, bool inch, double typed)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(inch ? Dimension::kInch : Dimension::kMM);
    const double in = inch ? 1.0 : 25.4;  // one inch in the tool's unit
    tool->SetToolNumber(3);
    tool->SetDiameter(0.25 * in);
    tool->SetCornerRadius(0);
    tool->SetFluteLength(0.75 * in);
    tool->SetOverallLength(2.5 * in);
    tool->SetShaftDiameter(0.25 * in);
    // A stepover of 40 % and a depth per pass an operation takes.
    tool->SetStepover(Dimension(tool->GetUnits(), 0.1 * in));
    tool->SetDepthPerPass(Dimension(tool->GetUnits(), 0.04 * in));
    const std::string key = rule.key;
    if (key == "diameter")
        tool->SetDiameter(typed);
    else if (key == "fluteLength") {
        tool->SetFluteLength(typed);
        tool->SetOverallLength(std::max(typed, 2.5 * in));
    } else if (key == "overallLength") {
        tool->SetOverallLength(typed);
        tool->SetFluteLength(std::min(typed, 0.75 * in));
    } else if (key == "shaftDiameter")
        tool->SetShaftDiameter(typed);
    else if (key == "taperAngle")
        tool->SetTaperAngle(typed);
    else if (key == "toolNumber")
        tool->SetToolNumber(static_cast<int>(typed));
    const int unit = tool->GetUnits();
    // The cutting data in use, as an operation takes them.
    if (rule.cutting)
        tool->SetAutomaticParameters(false);
    if (key == "feedrate")
        tool->SetFeedrate(Dimension(unit, typed));
    else if (key == "plungerate")
        tool->SetPlungerate(Dimension(unit, typed));
    else if (key == "rpm")
        tool->SetRPM(static_cast<int>(typed));
    else if (key == "stepover")
        tool->SetStepover(Dimension(unit, tool->GetDiameter() * typed / 100));
    else if (key == "depthPerPass")
        tool->SetDepthPerPass(Dimension(unit, typed));
    return tool;
}

// A job of one pocket with that tool, saved and opened again.
struct ToolReopened {
    std::optional<std::wstring> checked;  // the calculation's check before saving
    std::vector<std::wstring> notices;    // what the load said
    json_value saved, reopened;           // the tool's saved form, before and after
    // The same tool kept in a tool library file and that file loaded again:
    // what it held, and what its load left out.
    json_value inLibrary;
    std::vector<std::wstring> libraryRefusals;
};

// The tool written into a library file beside another, and the file loaded.
inline void ThroughLibrary(const std::shared_ptr<CTool>& tool, ToolReopened& out)
{
    TempDir dir;
    const std::string path = dir / "tools.json";
    json_value items = json_value::Array();
    items.Append(MakeBallMill(9, 0.25, 0.75, 0.25, 2, 2)->ToJSON());
    items.Append(tool->ToJSON());
    std::string text;
    items.Write(text);
    EXPECT_TRUE(WriteStringToFile(ToWide(path), text));
    CToolLibrary library;
    EXPECT_TRUE(library.LoadJSON(ToWide(path)));
    out.libraryRefusals = library.GetLoadRefusals();
    if (library.GetCount() == 2)
        out.inLibrary = library.GetTool(1)->ToJSON();
}

inline ToolReopened ReopenWithTool(const std::shared_ptr<CTool>& tool)
{
    CBrenvikDoc doc;
    const auto job = SmallBoxJob(doc);
    std::shared_ptr<CMachineOp> pocket = CreateMachineOp("pocket");
    pocket->SetTool(tool);
    // Its stepover a share of the tool, as its dialog gives it.
    json_value form = pocket->ToJSON();
    form["stepover"].SetDouble(tool->GetDiameterMM() * 0.4);
    pocket = CreateMachineOp("pocket");
    pocket->FromJSON(form);
    job->AddMachineOp(pocket);
    ToolReopened out;
    out.checked = SetupValueProblem(*job->GetSetup(0));
    out.saved = job->GetSetup(0)->GetOps().at(0)->GetTool()->ToJSON();
    CBrenvikDoc opened;
    out.notices = SavedAndReopened(doc, opened).warnings;
    if (opened.GetJob()->GetSetupCount() > 0 && !opened.GetJob()->GetSetup(0)->GetOps().empty())
        out.reopened = opened.GetJob()->GetSetup(0)->GetOps().at(0)->GetTool()->ToJSON();
    ThroughLibrary(tool, out);
    return out;
}

