/*
 * One table ties each point of the top face to a pixel offset and a pair of anchor codes, and its
 * index is what the lookups pass around. A click becomes an index through the positions laid out
 * for the panel, and the table row at that index gives the codes; stored codes find their way back
 * to an index by a search of the same table. The dialog itself is reached through a runner that
 * can be replaced.
 */
#include "ProgramZeroPositions.h"

#include <wx/event.h>

#include "dlgProgramZero3A.h"

namespace {

// Rows of the oblique top face, each 30 pixels left of the row behind it.
constexpr XYPlace kPlaces[kXYPositionCount] = {
    {63, 7, kZeroAtMinimum, kZeroAtMaximum},  {123, 7, kZeroAtMiddle, kZeroAtMaximum},
    {183, 7, kZeroAtMaximum, kZeroAtMaximum}, {33, 37, kZeroAtMinimum, kZeroAtMiddle},
    {93, 37, kZeroAtMiddle, kZeroAtMiddle},   {153, 37, kZeroAtMaximum, kZeroAtMiddle},
    {3, 67, kZeroAtMinimum, kZeroAtMinimum},  {63, 67, kZeroAtMiddle, kZeroAtMinimum},
    {123, 67, kZeroAtMaximum, kZeroAtMinimum},
};

constexpr int kHitRadiusSquared = 25 * 25;

ProgramZeroDialogRunner& ProgramZeroRunner()
{
    static ProgramZeroDialogRunner runner;
    return runner;
}

}  // namespace

// The index is not checked: it must be 0 to 8, so a -1 from either search has to be caught first.
const XYPlace& GetXYPlace(int index) { return kPlaces[index]; }

std::vector<XYPosition> MakeXYPositions(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight)
{
    const int offX = (panelWidth - pictureWidth) / 2;
    const int offY = (panelHeight - pictureHeight) / 2;
    std::vector<XYPosition> positions;
    for (const XYPlace& place : kPlaces)
        positions.push_back({offX + place.dx, offY + place.dy, false});
    return positions;
}

int HitXYPosition(const std::vector<XYPosition>& positions, int x, int y)
{
    // Points of neighbouring rows can lie about 42 pixels apart, so their circles overlap and the
    // lower index wins even over a nearer point: with no offset, (46, 24) is within reach of
    // indexes 0 and 3 and gives 0.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const int dx = positions[i].x - x;
        const int dy = positions[i].y - y;
        if (dx * dx + dy * dy < kHitRadiusSquared)
            return static_cast<int>(i);
    }
    return -1;
}

int XYPositionOfCodes(int xCode, int yCode)
{
    for (int i = 0; i < kXYPositionCount; ++i)
        if (kPlaces[i].xCode == xCode && kPlaces[i].yCode == yCode)
            return i;
    return -1;
}

double AnchoredValue(int code, double min, double max)
{
    switch (code) {
    case kZeroAtMaximum:
        return max;
    case kZeroAtMiddle:
        return (min + max) / 2.0;
    // kZeroExplicit ends here too and gives min, so a caller with an explicit coordinate must not
    // take it from this function.
    default:
        return min;
    }
}

bool KeyKeepsAnchors(int keyCode)
{
    // The category test is a member of the key event, so a bare event is made just to carry the
    // code.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    return key.IsKeyInCategory(WXK_CATEGORY_ARROW | WXK_CATEGORY_PAGING | WXK_CATEGORY_JUMP | WXK_CATEGORY_TAB |
                               WXK_CATEGORY_CUT);
}

void SetProgramZeroDialogRunner(ProgramZeroDialogRunner runner) { ProgramZeroRunner() = std::move(runner); }

bool RunProgramZeroDialog(ProgramZeroValues& values)
{
    if (ProgramZeroRunner())
        return ProgramZeroRunner()(values);
    return RunRealProgramZeroDialog(values);
}
