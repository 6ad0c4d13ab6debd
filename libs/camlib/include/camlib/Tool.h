#pragma once
// A milling cutter: its shape (ball, flat end or bull nose, each optionally
// tapered), its dimensions, the cutting data that go with it and its identity.
//
// A tool keeps every length and rate in one unit of its own (inch or millimetre)
// and converts only at its edges: the millimetre accessors, the JSON form (always
// millimetres), the tool line and the cutter (both in the caller's unit). Keeping
// this straight matters: every coordinate that reaches the machine passes through it.

#include <cstdint>
#include <memory>
#include <string>

#include "bv/dimension.h"

class json_value;
namespace bv {
class cl_cutter;
}

// The smallest diameter, stepover or depth per pass a tool may have: a smaller one
// cannot advance a cut, and the tool file, written with six decimals, would store 0.
constexpr double kMinToolStepMM = 1e-4;

class CTool {
public:
    CTool();  // the defaults: a 2-flute inch tool of diameter 0 with a fresh uuid

    // A copy that is the same tool by identity (the uuid is copied too).
    std::shared_ptr<CTool> Clone() const;

    // Shapes, tested in this order by every text: ball, then flat end, then bull.
    bool IsBall() const;  // corner radius equals half the diameter (within 1e-8)
    bool IsEnd() const;   // corner radius equals 0 (within 1e-8)
    bool IsBull() const;  // neither
    // Diameter above 0, taper 0..80 degrees, no negative corner radius, overall
    // length or shaft diameter, and every length finite.
    bool IsValid() const;
    // Same number, unit and flute count, and the five shape lengths within 0.0005.
    bool IsSame(const CTool& other) const;

    // In the tool's own unit.
    int GetToolNumber() const { return toolNumber; }
    double GetDiameter() const { return diameter; }
    double GetCornerRadius() const { return cornerRadius; }
    double GetFluteLength() const { return fluteLength; }
    double GetOverallLength() const { return overallLength; }
    double GetShaftDiameter() const { return shaftDiameter; }
    double GetTaperAngle() const { return taperAngle; }  // degrees
    int GetNumFlutes() const { return numFlutes; }
    int GetRPM() const { return rpm; }
    int GetUnits() const { return units; }  // Dimension::kInch or Dimension::kMM
    bool GetAutomaticParameters() const { return automaticParameters; }
    const std::string& GetUUID() const { return uuid; }
    const std::wstring& GetDescription() const { return description; }

    double GetDiameterMM() const;
    double GetCornerRadiusMM() const;
    double GetFluteLengthMM() const;
    double GetOverallLengthMM() const;
    double GetShaftDiameterMM() const;
    double GetDiameterIn(int unit) const;  // the diameter in the unit of that code

    // Cutting data in the tool's unit.
    Dimension GetFeedrate() const;
    Dimension GetPlungerate() const;
    Dimension GetStepover() const;
    Dimension GetDepthPerPass() const;
    double GetStepoverPercent() const;  // stepover / diameter * 100

    // Setters store without validating; IsValid is the one check.
    bool SetDiameter(double value);
    bool SetCornerRadius(double value);
    bool SetFluteLength(double value);
    bool SetOverallLength(double value);
    bool SetShaftDiameter(double value);
    bool SetTaperAngle(double degrees);
    void SetDiameterMM(double value);
    void SetCornerRadiusMM(double value);
    void SetFluteLengthMM(double value);
    void SetOverallLengthMM(double value);
    void SetShaftDiameterMM(double value);
    void SetFeedrate(const Dimension& value);  // converted to the tool's unit
    void SetPlungerate(const Dimension& value);
    void SetStepover(const Dimension& value);
    void SetDepthPerPass(const Dimension& value);
    void SetToolNumber(int number);  // a negative number is stored as 0
    void SetRPM(int value);          // a negative speed is stored as 0
    void SetNumFlutes(int count);
    void SetAutomaticParameters(bool automatic);
    void SetUnits(int unit);  // the code only: stored values are not converted
    void SetStepoverPercent(double percent);  // percent clamped to 0.1..100
    void SetDescription(const std::wstring& text);

    // "Ball 0.125 in, #101", "Bull 6.000 mm, 1.000 mm, #3": the list and dialog text,
    // in the user's decimal convention ("Ball 0,125 in, #101").
    std::wstring GetLabel() const;
    // "Ball Mill", "End Mill" or "Bull Mill", translated.
    std::wstring GetTypeName() const;
    // The tool comment of the machine-control file, values in the tool's unit.
    std::wstring GetDescriptionText() const;
    // The cutter-location tool line in the unit of the code given.
    std::wstring GetAPTLine(int unit) const;

    // Lengths and rates always in millimetres; "displayInch" records the tool's unit.
    json_value ToJSON() const;
    // False, with the tool unchanged, when a required member is missing or cannot be
    // read, or when a value is unusable (not finite, a diameter, stepover or depth per
    // pass of 0 or less, a negative length, a speed beyond the integer range); each
    // refusal is logged with its key, and given in `refusal` when asked for.
    bool FromJSON(const json_value& value);
    bool FromJSON(const json_value& value, std::string* refusal);

    // The cutter shape for the cutter-location routines in the unit of the code given;
    // offset is the stock to leave and widens the cutter when positive.
    bv::cl_cutter MakeCutter(int unit, double offset) const;

private:
    std::int32_t toolNumber = 1;
    double diameter = 0.0;
    double cornerRadius = 0.0;
    double fluteLength = 0.0;
    double overallLength = 0.0;
    double shaftDiameter = 0.0;
    double taperAngle = 0.0;
    std::int32_t numFlutes = 2;
    std::int32_t rpm = 5000;
    double feedrate = 5.0;
    double plungerate = 5.0;
    double stepover = 0.01;
    double depthPerPass = 0.01;
    bool automaticParameters = true;
    std::int32_t units = Dimension::kInch;
    std::string uuid;
    std::wstring description;

    double ToMM(double value) const;
    double FromMM(double value) const;
    // FromMM, picking, for an inch tool, the inches that give back exactly
    // the millimetres a file stores.
    double FromStoredMM(double mm) const;
};

// The height over which a cone of taper angle a (degrees from its axis) widens from
// radius r0 to r1: (r1 - r0) / tan(a). 0 for an angle of 0 or less, or of 90 or
// more, where no finite height exists.
double TaperLengthForRadius(double r0, double taperAngleDegrees, double r1);
