#pragma once
// What the operations share: their settings and toolpath (the 3-D finishing
// kinds too), the contour list of the flat kinds, the depth passes they cut and
// the checked reading of their lengths from job files and preferences.

#include <memory>
#include <vector>

#include "bv/json.h"
#include "camlib/MachineOp.h"
#include "camlib/Moves.h"
#include "camlib/OpContour.h"
#include "camlib/PartClearance.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

class CPolyline;

// The depth passes from top down to bottom, at most step apart and equal in
// size; the last pass is at bottom. A depth of 0 or a step that is unset gives
// one pass; a bottom a whole step or more above top gives none. The heights
// are worked out as they are asked for: a step a file brings may make more
// passes than any list could hold, and the operation first asks whether its
// toolpath of that many passes fits (ToolpathMemory.h).
class DepthPasses {
public:
    DepthPasses(double top, double bottom, double step);
    // Not a number's worth of passes is infinite, and no toolpath holds it.
    double Count() const { return count; }
    // Pass i, from 0 for the first below top.
    double At(double i) const;

private:
    double top;
    double bottom;
    double count;
};

// One pass along the path at its own heights: rapid over its start, plunge,
// feed along it, retract.
void AppendPass(MoveList& moves, const CPolyline& pass);

// Generators refuse a step that would loop forever or divide by zero; `unsetOk`
// lets an unset step-down through (it means one pass).
void RequirePositiveStep(const Dimension& step, const char* what, bool unsetOk = false);
void RequirePositiveStep(double mm, const char* what);

// The tool a generator can cut with; a missing or sizeless one is logged.
bool HasUsableTool(const std::shared_ptr<CTool>& tool, const std::wstring& operation);

// Reads a length in millimetres when the member is a number; one that is not
// finite, or not above zero (positive) or below zero (non-negative), is refused
// with a warning and `out` keeps its value. True when a value was taken.
enum class LengthRule { kPositive, kNonNegative };
bool ReadCheckedLength(const json_value& value, const char* key, double& out, LengthRule rule);

// Reads a finite number, converted; anything else leaves `out` as it was.
void ReadFiniteNumber(const json_value& value, const char* key, double& out);

// "enabled" is stored as the number 1.0 or 0.0 and read as any true or false.
void WriteEnabled(json_value& value, bool enabled);
void ReadEnabled(const json_value& value, bool& enabled);

// The two step keys. Older files stored the step-over under "stepdown" alone;
// such a file is recognised by the missing "stepover", and `stepdown` is then
// read from it only when `oldFormIsStepdownToo`.
void WriteStepKeys(json_value& value, double stepdownMM, double stepoverMM);
void ReadStepKeys(const json_value& value, double& stepdownMM, double& stepoverMM, bool oldFormIsStepdownToo,
                  const char* kind, LengthRule stepdownRule = LengthRule::kPositive);

// A copy of the operation with the same uuid and an empty toolpath.
template <class Op>
std::shared_ptr<CMachineOp> CloneOperation(const Op& op)
{
    auto copy = std::make_shared<Op>(op);
    copy->ClearToolpath();
    return copy;
}

// The contour list of the flat kinds.
class OpWithContours : public CMachineOp2D {
public:
    void AddContour(const OpContour& contour) override;
    std::vector<OpContour>& GetContours() override { return contours; }
    const std::vector<OpContour>& Contours() const { return contours; }
    void ClearContours() override;
    // What the last calculation found of the part in the tool's way.
    const PartClearance& GetPartClearance() const { return partClearance; }
    void SetPartClearance(const PartClearance& found) { partClearance = found; }

protected:
    OpWithContours() = default;
    OpWithContours(const OpWithContours&) = default;
    OpWithContours& operator=(const OpWithContours&) = default;
    void WriteContours(json_value& value) const;
    void ReadContours(const json_value& value);

    std::vector<OpContour> contours;
    PartClearance partClearance;
};

// The settings and toolpath every kind keeps; the titles and the generator are
// the kind's own.
template <class Base>
class OpSettings : public Base {
public:
    using CMachineOp::GetTool;
    using CMachineOp::SetFeedrate;
    using CMachineOp::SetPlungeRate;

    bool Post(COutput& output, std::shared_ptr<bv::progress> progress) override
    {
        return this->PostToolpath(output, progress, moves, bv::Translate(ProgressTitle()), PostTitle());
    }
    void ClearToolpath() override
    {
        ReleaseMoves(moves);
        this->Invalidate();
    }
    std::shared_ptr<CTool> GetTool() override { return tool; }
    void SetTool(std::shared_ptr<CTool> value) override
    {
        if (value) {
            tool = value;
            SetRPM(value->GetRPM());
        }
        this->Invalidate();
    }
    int GetRPM() const override { return rpm; }
    void SetRPM(int value) override { rpm = value; }
    Dimension GetFeedrate() const override { return feedrate; }
    void SetFeedrate(const Dimension& value) override { feedrate = value; }
    Dimension GetPlungeRate() const override { return plungerate; }
    void SetPlungeRate(const Dimension& value) override { plungerate = value; }
    Dimension GetTolerance() const override { return tolerance; }
    void SetTolerance(const Dimension& value) override
    {
        tolerance = ApplyMinimumTolerance(value);
        this->Invalidate();
    }
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    void SetSelected(bool value) override { selected = value; }
    bool IsSelected() const override { return selected; }
    bool IsNotRoughing() const override { return true; }
    const MoveList& GetMoves() const { return moves; }
    // Leaves a calculated operation with nothing to write, as when the
    // toolpath was found to cut through the part.
    void DropToolpath() { ReleaseMoves(moves); }

protected:
    OpSettings() = default;
    OpSettings(const OpSettings&) = default;
    OpSettings& operator=(const OpSettings&) = default;

    // The base's shared keys, keeping the tolerance when the stored one is refused.
    void ReadSharedKeys(const json_value& value, bool withFeedrate = true)
    {
        const Dimension kept = tolerance;
        this->ReadCommonJSON(value, withFeedrate);
        double checked = 0.0;
        if (value.Get("tolerance").IsDefined() &&
            !ReadCheckedLength(value, "tolerance", checked, LengthRule::kPositive))
            tolerance = kept;
    }

    // The comment written into the program and the progress text's English form.
    virtual const char* PostTitle() const = 0;
    virtual const char* ProgressTitle() const { return PostTitle(); }

    Dimension feedrate = Dimension::FromInch(1.0);
    Dimension plungerate = Dimension::FromInch(1.0);
    Dimension tolerance = Dimension::FromInch(0.001);
    int rpm = 5000;
    bool enabled = true;
    bool selected = true;
    std::shared_ptr<CTool> tool;
    MoveList moves;
};
