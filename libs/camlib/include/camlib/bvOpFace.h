#pragma once
// Facing flattens the stock top: the whole machining box is cleared with
// zig-zag paths, lowered in equal passes from the stock top to the facing depth.

#include "camlib/OpStockPasses.h"

class bvOpFace : public OpStockPasses {
public:
    // The values the facing dialog edits, in millimetres.
    struct Parameters {
        double feedrate = 1000.0;
        double plungerate = 300.0;
        double tolerance = 0.025;
        int rpm = 10000;
        double entryAngle = 0.0;
        double stepover = 3.0;
        double stepdown = 1.0;
        double extraDistance = 0.0;
        double maxDepth = 2.0;
        std::shared_ptr<CTool> tool;
    };

    bvOpFace();

    std::wstring GetDisplayName() const override { return bv::Translate("Face"); }
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    const char* GetDefaultsKey() const override { return "faceDefaults"; }
    const char* GetTypeKey() const override { return "face"; }
    json_value ToJSON() const override;
    bool FromJSON(const json_value& value) override;
    // A step-down of 0 or less counts as 1 mm; the step-over must be positive.
    bool Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress) override;

    void SetParameters(const Parameters& parameters);
    Parameters GetParameters() const;
    Parameters GetSettings() const { return GetParameters(); }

protected:
    const char* PostTitle() const override { return "Facing"; }

private:
    double extraDistance = 0.0;
};
