#pragma once
// A field of a dialog with its range in each unit, written out from the
// dialog's description (no constant of the program's is used for it), and the
// values a test types into it: each end, just inside each, one a seeded
// generator draws between them, and one step past each end.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

// Rates are per minute; a speed or a count is whole, a share or an angle has
// no unit and one decimal (a roughing ramp three); a fine length (a
// tolerance) is told to a hundred-thousandth. A field is found by its
// resource name, or by its window id in a dialog built in code.
struct ReopenFieldRule {
    const char* control;
    const char* name;  // the dialog's name for it in a refusal
    double leastMM, mostMM, leastInch, mostInch;
    enum Kind { kLength, kWhole, kNumber, kFineNumber, kFineLength } kind = kLength;
    int id = 0;
    // Its least is above 0 but not a figure: the least a field shows.
    bool aboveZero = false;
};

// The smallest change the field shows in that unit.
inline double ReopenStepOf(const ReopenFieldRule& rule, bool inch)
{
    switch (rule.kind) {
    case ReopenFieldRule::kWhole:
        return 1;
    case ReopenFieldRule::kNumber:
        return 0.1;
    case ReopenFieldRule::kFineNumber:
        return 0.001;
    case ReopenFieldRule::kFineLength:
        return 0.00001;
    default:
        return inch ? 0.0001 : 0.001;
    }
}

inline std::string ReopenTextOf(const ReopenFieldRule& rule, double v)
{
    if (rule.kind == ReopenFieldRule::kWhole)
        return fmt::format("{}", v);
    return rule.kind == ReopenFieldRule::kFineLength ? fmt::format("{:.6f}", v) : fmt::format("{:.4f}", v);
}

struct ReopenTyped {
    double value;
    std::string text;
    bool inside;
    bool nearTop;  // just inside the top end
};

// What is typed into the field in that unit. Below a least of 0 the field's
// sign rule may speak first, so no negative value is tried there.
inline std::vector<ReopenTyped> ReopenValuesOf(const ReopenFieldRule& rule, bool inch, std::mt19937& random)
{
    const double step = ReopenStepOf(rule, inch);
    const double least = (inch ? rule.leastInch : rule.leastMM) + (rule.aboveZero ? step : 0.0);
    const double most = inch ? rule.mostInch : rule.mostMM;
    const double drawn =
        least + step * std::floor(std::uniform_real_distribution<double>(0, 1)(random) * (most - least) / step);
    std::vector<ReopenTyped> values;
    for (const double v : {least, most, least + step, most - step, drawn, least - step, most + step}) {
        const bool inside = v >= least - 1e-12 && v <= most + 1e-12;
        if (!inside && v < 0 && least == 0)
            continue;
        values.push_back({v, ReopenTextOf(rule, v), inside, v == most - step});
    }
    return values;
}
