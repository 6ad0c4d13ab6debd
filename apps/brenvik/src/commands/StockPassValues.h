#pragma once
// The working values of the facing and stock-edge dialogs, their checks and the
// tool button's proposal, apart from any window. Both operations' records map
// onto the same fields; the distance is the facing's extra distance around the
// stock or the stock edge's margin on every side.

#include <memory>
#include <optional>
#include <string>

#include "FieldLimits.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"

class CTool;
struct FeedsAndSpeeds;

struct StockPassValues {
    std::shared_ptr<CTool> tool;
    double feedrate = 0;    // mm/min
    double plungerate = 0;  // mm/min
    int rpm = 0;
    double stepover = 0;    // mm
    double stepdown = 0;    // mm
    double distance = 0;    // mm
    double maxDepth = 0;    // mm
};

StockPassValues StockPassValuesFrom(const bvOpFace::Parameters& record);
StockPassValues StockPassValuesFrom(const StockEdgePrepSettings& record);
void WriteStockPassValues(const StockPassValues& values, bvOpFace::Parameters& record);
// The one distance goes to both margins.
void WriteStockPassValues(const StockPassValues& values, StockEdgePrepSettings& record);

// The stepover as the dialog shows it: a percentage of the tool's diameter within
// 1..100, 50 without a tool.
double StockPassPercent(const StockPassValues& values);
// A typed percentage as a length of the tool's diameter.
void SetStockPassPercent(StockPassValues& values, double percent);
// A newly picked tool: rates, speed, step-down and the stepover within 1..100 %
// of its diameter from its proposal; the distance and depth stay.
void TakeStockPassTool(StockPassValues& values, std::shared_ptr<CTool> tool, const FeedsAndSpeeds& proposal);

enum class StockPassField { Tool, RPM, Stepover, Stepdown, Feedrate, PlungeRate, Distance, MaxDepth };
// The first refused value in the dialogs' order; `percent` is the typed stepover
// and `distanceName` the name a refusal gives the distance.
std::optional<FieldProblem> CheckStockPassValues(const StockPassValues& values, double percent, bool displayMM,
                                                 const std::wstring& distanceName);
