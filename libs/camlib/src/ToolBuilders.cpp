/*
 * Builds ready-made tools with all lengths in inches. MakeEndMill sets every dimension,
 * MakeBallMill only rounds the tip of its result, and the default tools and the library's starting
 * set go through these two.
 */
#include "camlib/ToolBuilders.h"

#include "bv/dimension.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"

std::shared_ptr<CTool> MakeEndMill(int number, double diameter, double fluteLength,
                                   double shaftDiameter, double overallLength, int flutes)
{
    auto tool = std::make_shared<CTool>();
    // Declares the numbers that follow as inches, since the setters below store them unconverted.
    tool->SetUnits(Dimension::kInch);
    tool->SetToolNumber(number);
    tool->SetDiameter(diameter);
    tool->SetCornerRadius(0);
    tool->SetFluteLength(fluteLength);
    tool->SetShaftDiameter(shaftDiameter);
    tool->SetOverallLength(overallLength);
    tool->SetNumFlutes(flutes);
    return tool;
}

std::shared_ptr<CTool> MakeBallMill(int number, double diameter, double fluteLength,
                                    double shaftDiameter, double overallLength, int flutes)
{
    auto tool = MakeEndMill(number, diameter, fluteLength, shaftDiameter, overallLength, flutes);
    // Half the diameter is what makes IsBall() true: 0.125 gets a corner radius of 0.0625.
    tool->SetCornerRadius(diameter / 2);
    return tool;
}

std::shared_ptr<CTool> GetDefaultTool()
{
    auto tool = MakeEndMill(102, 0.125, 0.5, 0.125, 1.25, 2);
    // With this flag on, FromJSON accepts a stepover and depth below its minimum, and neither is
    // set here.
    tool->SetAutomaticParameters(true);
    return tool;
}

std::shared_ptr<CTool> DefaultCutoutTool()
{
    return MakeEndMill(101, 0.125, 0.75, 0.125, 1.0, 3);
}

void AddDefaultTools(CToolLibrary& library)
{
    struct Row {
        int number;
        bool ball;
        double diameter, fluteLength, shaftDiameter, overallLength;
    };
    static const Row kDefaultSet[] = {
        {101, true, 0.125, 0.375, 0.125, 1.0},     {102, false, 0.125, 0.375, 0.125, 1.0},
        {111, true, 0.0625, 0.125, 0.125, 1.0},    {112, false, 0.0625, 0.125, 0.125, 1.0},
        {121, true, 0.03125, 0.0625, 0.125, 1.0},  {122, false, 0.03125, 0.0625, 0.125, 1.0},
        {201, false, 0.25, 0.75, 0.25, 1.5},       {202, true, 0.25, 0.75, 0.25, 1.5},
    };
    for (const Row& r : kDefaultSet) {
        // Both builders need the same signature for this choice to compile, so change their
        // parameters together.
        auto make = r.ball ? MakeBallMill : MakeEndMill;
        library.FindOrAdd(make(r.number, r.diameter, r.fluteLength, r.shaftDiameter, r.overallLength, 2));
    }
}
