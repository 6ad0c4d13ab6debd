#pragma once
// The ranges within which the values that reach the G-code are accepted: what
// the operation dialogs let the user enter, and what a job must hold before it
// is calculated. Lengths are millimetres, rates millimetres per minute; the
// inch limits are those of an inch interface.

// Feed and plunge rates. The plunge rate has the feed rate's lower limit,
// except in facing and stock-edge preparation (below).
constexpr double kMinRateMM = 1.0, kMaxRateMM = 10000.0, kMinRateInch = 0.1, kMaxRateInch = 1000.0;
constexpr int kMinRPM = 100, kMaxRPM = 100000;

// Heights, depths, margins and the stock's size have no upper limit in their
// dialogs; the largest machine its configuration accepts bounds them (its
// travel), and a position (program zero, a boundary's point) lies within ten
// such travels of the model's origin.
// The machining margin: "Machine Whole Stock" sets it to 0.
constexpr double kMinMarginMM = 0.002, kMaxMarginMM = 50.0, kMinMarginInch = 0.0001, kMaxMarginInch = 2.0;

constexpr double kMaxSetupLengthMM = 10000.0;
constexpr double kMaxSetupPositionMM = 100000.0;

// Facing and stock-edge preparation: a plunge rate of 0 is accepted and
// plunges at the feedrate (PlungeMoveRate in Output.h; no program is written
// with a feed of 0), and their depth has its own limit.
constexpr double kMaxStockPassDepthMM = 75.0, kMaxStockPassDepthInch = 3.0;
