#pragma once
// Contour cuts along picked outlines one tool radius inside them (outside when
// flipped), in passes from the top of the machining box down to each outline's
// own height.

#include "camlib/OpCommon.h"

class bvOpContour : public OpSettings<OpWithContours> {
public:
    using CMachineOp2D::SetStepdown;

    bvOpContour();

    std::wstring GetDisplayName() const override { return bv::Translate("Contour"); }
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "contourDefaults"; }
    const char* GetTypeKey() const override { return "contour"; }
    json_value ToJSON() const override;
    bool FromJSON(const json_value& value) override;
    bool Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress) override;
    // Unset means each outline in one pass at its own height.
    void SetStepdown(const Dimension& value) override;
    Dimension GetStepdown() const override { return stepdown; }
    double GetEntryAngle() const { return entryAngle; }

protected:
    const char* PostTitle() const override { return "Contour"; }

private:
    double entryAngle = 0.0;
    Dimension stepdown;
};

// The step-down of a job file: an unset one is stored as the unset value itself.
void WriteStepdownOrUnset(json_value& value, const Dimension& stepdown);
void ReadStepdownOrUnset(const json_value& value, Dimension& stepdown);
