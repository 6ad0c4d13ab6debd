#include "ProgramZeroPlace.h"

#include <cmath>

#include <wx/intl.h>

#include "brenvik/Job.h"
#include "bv/BoundingBox.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "TrText.h"

namespace {

const char* CornerName(int x, int y)
{
    static const char* const names[3][3] = {
        // y = min         y = max        y = middle
        {"SW Corner", "NW Corner", "Center Left"},     // x = min
        {"SE Corner", "NE Corner", "Center Right"},    // x = max
        {"Center Front", "Center Back", "Center XY"},  // x = middle
    };
    if (x < 0 || x > 2 || y < 0 || y > 2)
        return nullptr;
    return names[x][y];
}

const char* HeightName(int z)
{
    static const char* const names[3] = {"Bottom Z", "Top Z", "Middle Z"};
    return z >= 0 && z <= 2 ? names[z] : nullptr;
}

// The anchor code of a zero at 0 on an axis the block spans from lo to hi.
int AnchorAt(double lo, double hi)
{
    const double slack = 1e-6 * std::max(1.0, hi - lo);
    if (std::fabs(lo) <= slack)
        return CJob::kAnchorMin;
    if (std::fabs(hi) <= slack)
        return CJob::kAnchorMax;
    if (std::fabs((lo + hi) / 2.0) <= slack)
        return CJob::kAnchorMiddle;
    return CJob::kAnchorExplicit;
}

}  // namespace

std::wstring ProgramZeroPlace(const CJob& job, int index)
{
    const std::shared_ptr<cam_setup> setup = job.GetSetup(index);
    if (!setup)
        return std::wstring();
    int x = 0, y = 0, z = 0;
    job.GetProgramZeroAnchors(x, y, z);
    const bool anchored = x != CJob::kAnchorExplicit && y != CJob::kAnchorExplicit && z != CJob::kAnchorExplicit;
    // The anchors place the top zero of a job whose zero follows its stock.
    // Any other zero was placed directly (a quick flip, a bottom setup, a
    // zero read back from a file) and is named from where it lies.
    if (index != 0 || job.IsQuickFlip() || !anchored) {
        const std::shared_ptr<CStock> stock = setup->GetStock();
        if (!stock)
            return std::wstring();
        const BoundingBox box = stock->GetBoundingBox(setup->GetProgramZero().GetFrame());
        x = AnchorAt(box.min.x, box.max.x);
        y = AnchorAt(box.min.y, box.max.y);
        z = AnchorAt(box.min.z, box.max.z);
    }
    const char* corner = CornerName(x, y);
    const char* height = HeightName(z);
    if (!corner || !height)
        return std::wstring();
    return Tr(corner) + L", " + Tr(height);
}

std::wstring ProgramZeroPlaces(const CJob& job)
{
    std::wstring lines;
    for (int i = 0; i < job.GetSetupCount(); ++i) {
        const std::wstring place = ProgramZeroPlace(job, i);
        if (!place.empty())
            lines += (lines.empty() ? L"" : L"\n") + job.GetSetupName(i) + L": " + place;
    }
    return lines;
}
