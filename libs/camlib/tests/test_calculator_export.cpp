// The calculator's clipboard export read into a tool.

#include <gtest/gtest.h>

#include <string>

#include "bv/dimension.h"
#include "camlib/CalculatorExport.h"
#include "camlib/Tool.h"

namespace {

// A complete export with one member replaced (or removed, when value is empty).
std::string Export(const std::string& key = "", const std::string& value = "")
{
    // Values are raw JSON, so a string carries its own quotes: "\"mm\"" gives a string, while
    // "true" gives a boolean. The default empty key matches no name and leaves the export
    // complete.
    const std::pair<const char*, const char*> members[] = {
        {"apiVersion", "\"GWizard FeedsSpeedsExport 1.1\""},
        {"units", "\"Inches\""},
        {"cutWidth", "0.1"},
        {"cutDepth", "0.05"},
        {"rpm", "18000.9"},
        {"plunge", "10"},
        {"ipm", "40"},
        {"toolDia", "0.25"},
        {"ballnose", "true"},
    };
    std::string text = "{";
    for (const auto& [name, json] : members) {
        const bool replaced = key == name;
        if (replaced && value.empty())
            continue;
        // Testing the text rather than the position keeps the commas right even when the first
        // member is left out.
        if (text.size() > 1)
            text += ",";
        text += "\"" + std::string(name) + "\":" + (replaced ? value : std::string(json));
    }
    // The unknown member with nested values has to be skipped by the reader, not refused.
    return text + ",\"extra\":[1,{}]}";
}

}  // namespace

TEST(CalculatorExport, ACompleteInchExportFillsTheTool)
{
    CTool tool;
    // Neither value has a member in the export, so both must survive the read.
    tool.SetToolNumber(12);
    tool.SetFluteLength(0.75);
    ASSERT_TRUE(ReadCalculatorExport(Export(), tool));
    EXPECT_EQ(tool.GetUnits(), Dimension::kInch);
    EXPECT_DOUBLE_EQ(tool.GetDiameter(), 0.25);
    // Half the diameter of 0.25, since the export says ballnose.
    EXPECT_DOUBLE_EQ(tool.GetCornerRadius(), 0.125);
    EXPECT_TRUE(tool.IsBall());
    // The fraction of 18000.9 is cut off, not rounded up to 18001.
    EXPECT_EQ(tool.GetRPM(), 18000);
    EXPECT_DOUBLE_EQ(tool.GetStepover().GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(tool.GetDepthPerPass().GetValue(), 0.05);
    EXPECT_DOUBLE_EQ(tool.GetPlungerate().GetValue(), 10);
    EXPECT_DOUBLE_EQ(tool.GetFeedrate().GetValue(), 40);
    // What the calculator does not know stays.
    EXPECT_EQ(tool.GetToolNumber(), 12);
    EXPECT_DOUBLE_EQ(tool.GetFluteLength(), 0.75);
}

// Each row changes one member and lists all four results, so a side effect on the others shows
// too. The unit match is exact: lower-case "inches" is read as millimetres, and the numbers are
// not converted, so the stepover stays 0.1. A negative speed, or one too large for an int, becomes
// 0. Text that is no number gives 0, and true gives 1.
TEST(CalculatorExport, LooseValuesAreReadAsTheirNumbers)
{
    struct Case {
        const char* key;
        const char* value;
        int units;
        int rpm;
        double stepover;
        double cornerRadius;
    } cases[] = {
        {"units", "\"inches\"", Dimension::kMM, 18000, 0.1, 0.125},
        {"units", "\"mm\"", Dimension::kMM, 18000, 0.1, 0.125},
        {"rpm", "\"12000\"", Dimension::kInch, 12000, 0.1, 0.125},
        {"rpm", "-3.7", Dimension::kInch, 0, 0.1, 0.125},
        {"rpm", "1e12", Dimension::kInch, 0, 0.1, 0.125},
        {"cutWidth", "\"abc\"", Dimension::kInch, 18000, 0.0, 0.125},
        {"cutWidth", "true", Dimension::kInch, 18000, 1.0, 0.125},
        {"ballnose", "false", Dimension::kInch, 18000, 0.1, 0.0},
    };
    for (const Case& c : cases) {
        CTool tool;
        ASSERT_TRUE(ReadCalculatorExport(Export(c.key, c.value), tool)) << c.key << " " << c.value;
        EXPECT_EQ(tool.GetUnits(), c.units) << c.key << " " << c.value;
        EXPECT_EQ(tool.GetRPM(), c.rpm) << c.key << " " << c.value;
        EXPECT_DOUBLE_EQ(tool.GetStepover().GetValue(), c.stepover) << c.key << " " << c.value;
        EXPECT_DOUBLE_EQ(tool.GetCornerRadius(), c.cornerRadius) << c.key << " " << c.value;
    }
}

TEST(CalculatorExport, AZeroDiameterFlatExportIsABall)
{
    std::string text = Export("toolDia", "0");
    // Export replaces one member at a time, so the second change is made in the text; ballnose
    // holds its only "true". A flat tool gets corner radius 0, which at diameter 0 is also half
    // the diameter.
    text.replace(text.find("true"), 4, "false");
    CTool tool;
    ASSERT_TRUE(ReadCalculatorExport(text, tool));
    EXPECT_TRUE(tool.IsBall());
}

TEST(CalculatorExport, AnythingButACompleteExportLeavesTheToolUntouched)
{
    // The version must match exactly, case included, and ballnose must be a real JSON boolean. The
    // numeric members must be present and finite: 1e400 overflows a double, and quoted "inf" and
    // "nan" are refused although "abc" reads as 0 above. The last entry is a complete export
    // followed by blanks, which JSON permits, so only its length can rule it out.
    const std::string refused[] = {
        "",
        "plain words",
        "{}",
        "[1,2]",
        Export("apiVersion", "\"GWizard FeedsSpeedsExport 1.2\""),
        Export("apiVersion", "\"gwizard feedsspeedsexport 1.1\""),
        Export("apiVersion", "11"),
        Export("ballnose", "1"),
        Export("ballnose", "\"true\""),
        Export("ballnose", ""),
        Export("units", "1"),
        Export("toolDia", "null"),
        Export("toolDia", "[0.25]"),
        Export("ipm", "{}"),
        Export("cutDepth", ""),
        Export("toolDia", "1e400"),
        Export("plunge", "\"inf\""),
        Export("ipm", "\"nan\""),
        Export() + std::string(kMaxCalculatorTextBytes, ' '),
    };
    for (const std::string& text : refused) {
        CTool tool;
        // These values differ from the export's inches, 0.25 and 18000, so a read that failed
        // halfway would show.
        tool.SetUnits(Dimension::kMM);
        tool.SetDiameter(6);
        tool.SetRPM(9000);
        // The cut keeps the padded entry from flooding the failure message.
        EXPECT_FALSE(ReadCalculatorExport(text, tool)) << text.substr(0, 200);
        EXPECT_EQ(tool.GetUnits(), Dimension::kMM) << text.substr(0, 200);
        EXPECT_DOUBLE_EQ(tool.GetDiameter(), 6) << text.substr(0, 200);
        EXPECT_EQ(tool.GetRPM(), 9000) << text.substr(0, 200);
    }
}
