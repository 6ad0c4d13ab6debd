#pragma once
// The program zero dialog's rules apart from its window: the nine points of
// the stock's top face on its picture, which one a click picks, the anchor
// codes each point stands for, and which keys leave a chosen point chosen.

#include <functional>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"

// Anchor codes, as the job keeps them.
constexpr int kZeroAtMinimum = 0;
constexpr int kZeroAtMaximum = 1;
constexpr int kZeroAtMiddle = 2;
constexpr int kZeroExplicit = 3;

struct XYPosition {
    int x = 0;  // the radio mark's top-left corner, and the centre of its click circle
    int y = 0;
    bool marked = false;
};

constexpr int kXYPositionCount = 9;
// Offsets from the picture's top-left corner and the codes, by index
// (back row, middle row, front row; left to right).
struct XYPlace {
    int dx, dy;
    int xCode, yCode;
};
const XYPlace& GetXYPlace(int index);

// The picture (0 by 0 when it is missing) is centred in a panel of that size.
std::vector<XYPosition> MakeXYPositions(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight);
// The first position closer than 25 pixels to the point; -1 when none is.
int HitXYPosition(const std::vector<XYPosition>& positions, int x, int y);
// The position that stands for both codes; -1 when either is explicit.
int XYPositionOfCodes(int xCode, int yCode);
// The coordinate an anchor code gives on an axis from min to max.
double AnchoredValue(int code, double min, double max);
// Keys that move, page, jump, tab or delete leave the chosen point chosen;
// every other key makes the field's axes explicit.
bool KeyKeepsAnchors(int keyCode);

// What the command hands its dialog and gets back: millimetres.
struct ProgramZeroValues {
    BoundingBox stock;
    Point zero;
    int anchors[3] = {kZeroAtMinimum, kZeroAtMinimum, kZeroAtMaximum};
    bool displayMM = true;
};

// How the command shows its dialog; tests script it. True on OK.
using ProgramZeroDialogRunner = std::function<bool(ProgramZeroValues&)>;
void SetProgramZeroDialogRunner(ProgramZeroDialogRunner runner);  // empty: the real dialog
bool RunProgramZeroDialog(ProgramZeroValues& values);
