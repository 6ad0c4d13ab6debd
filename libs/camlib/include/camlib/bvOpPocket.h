#pragma once
// Pocket clears the area inside picked outlines with offset rings, the first one
// tool radius inside the walls, cut in equal passes from the top of the
// machining box down to the lowest point of the outlines.

#include "camlib/OpCommon.h"

class bvOpPocket : public OpSettings<OpWithContours> {
public:
    using CMachineOp2D::SetStepdown;
    using CMachineOp2D::SetStepover;

    bvOpPocket();

    std::wstring GetDisplayName() const override { return bv::Translate("Pocket"); }
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "pocketDefaults"; }
    const char* GetTypeKey() const override { return "pocket"; }
    json_value ToJSON() const override;
    bool FromJSON(const json_value& value) override;
    bool Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress) override;
    // Unset means one pass at the bottom of the outlines.
    void SetStepdown(const Dimension& value) override;
    Dimension GetStepdown() const override { return stepdown; }
    void SetStepover(const Dimension& value) override;
    Dimension GetStepover() const override { return stepover; }
    double GetEntryAngle() const { return entryAngle; }

protected:
    const char* PostTitle() const override { return "pocket"; }
    const char* ProgressTitle() const override { return "Pocket"; }

private:
    double entryAngle = 0.0;
    Dimension stepover = Dimension::FromInch(0.1);
    Dimension stepdown;
};
