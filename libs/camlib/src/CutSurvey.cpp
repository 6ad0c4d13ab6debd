/*
 * Explains in words why a machining operation cuts nothing, or why what it cuts does not match the
 * part. WhyNothingIsCut posts the operation into a CutSurvey, which counts the feed moves and
 * those that go below the stock's top; the two counts choose between no message, a zero-depth
 * message and the closer look of WhyNoFeed. WhyCutsMisfit posts nothing and puts its questions to
 * the operation directly. An empty string means there is nothing to report.
 */
#include "camlib/CutSurvey.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "bv/BoundingBox.h"
#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/OpCommon.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"
#include "camlib/UncutOutlines.h"
#include "camlib/UserLengths.h"
#include "camlib/bvOpDrilling.h"

namespace {

// A move this little below the top only grazes it: the finest tolerance any
// operation computes with.
constexpr double kLeastCutMM = 0.001;

// Enough positions for the user to find them on the part; the count tells the rest.
constexpr std::size_t kNamedDrillPointsMost = 6;

// The positions the drilling leaves because the part's material now stands
// over them, named in model coordinates; empty when there are none.
std::wstring DrillPointsOffHoles(const bvOpDrilling& drill, bool inch)
{
    const std::vector<Point>& points = drill.GetPointsOffHoles();
    if (points.empty())
        return {};
    std::wstring named;
    for (std::size_t i = 0; i < points.size() && i < kNamedDrillPointsMost; ++i)
        named += (i == 0 ? L"" : L", ") + UserPointText(points[i].x, points[i].y, inch);
    // With eight points, six are named and the text ends in "and 2 more"; with exactly six nothing
    // is added.
    if (points.size() > kNamedDrillPointsMost)
        named += bv::TranslateFormat(" and {} more", points.size() - kNamedDrillPointsMost);
    return bv::TranslateFormat("{} of the points no longer lie on a hole of the part and are not drilled: {}",
                               points.size(), named);
}

// What the part in the tool's way does to a flat operation's toolpath; empty
// when nothing of the part is in its way.
std::wstring FlatCutsThroughPart(const OpWithContours& flat, bool inch)
{
    const PartClearance& found = flat.GetPartClearance();
    if (found.outlinesCovered)
        return bv::Translate("the part lies above the picked outlines where the tool would cut them; they are not "
                             "cut");
    if (found.placesInside > 0)
        return bv::TranslateFormat("the tool passes through the part, up to {} deep",
                                   UserLengthText(found.deepestMM, inch));
    return {};
}

// The first test that holds gives the answer, from the specific cause to the general one, so the
// last message of a branch is right only once the tests above it have failed.
std::wstring WhyNoFeed(CMachineOp& op, bool inch)
{
    // Without this test, covered outlines would get one of the two messages below, which blame the
    // picking or the tool's size.
    if (auto* flat = dynamic_cast<OpWithContours*>(&op); flat && flat->GetPartClearance().outlinesCovered)
        return FlatCutsThroughPart(*flat, inch);
    if (auto* flat = dynamic_cast<OpWithContours*>(&op))
        return flat->GetContours().empty()
                   ? bv::Translate("no outline is picked")
                   : bv::Translate("the tool does not fit inside the picked outlines");
    if (auto* drill = dynamic_cast<bvOpDrilling*>(&op)) {
        if (drill->GetLocations().empty())
            return bv::Translate("no hole is picked");
        // The empty case must be answered above, since a count of 0 would equal a size of 0 here.
        if (drill->CountHolesClosedFromAbove() == static_cast<int>(drill->GetLocations().size()))
            return bv::Translate("no picked hole opens to the top of the part");
        if (const std::wstring off = DrillPointsOffHoles(*drill, inch); !off.empty())
            return off;
        return bv::Translate("no picked hole lies inside the machining area");
    }
    return bv::Translate("nothing to cut was found inside the machining area");
}

}  // namespace

void CutSurvey::ArcXY(const Point&, const Point& start, const Point& end, bool)
{
    // An arc may climb or descend as it turns, so the lower of its ends stands for the whole move.
    Feed(std::min(start.z, end.z));
}

// With the top at 0, a feed at -0.0005 raises only feeds, while one at -0.002 raises both counts.
// A cut is therefore also a feed, which is why WhyNothingIsCut asks for cuts first.
void CutSurvey::Feed(double z)
{
    ++feeds;
    if (z < top - kLeastCutMM)
        ++cuts;
}

// The height is taken in the frame of the program zero; a setup with no stock gives 0.0.
double StockTopZ(const cam_setup& setup)
{
    const std::shared_ptr<CStock> stock = setup.GetStock();
    return stock ? stock->GetBoundingBox(setup.GetProgramZero().GetFrame()).max.z : 0.0;
}

std::wstring WhyNothingIsCut(CMachineOp& op, double stockTopZ, bool inch)
{
    if (!op.IsEnabled() || !op.IsSelected())
        return {};
    CutSurvey survey(stockTopZ);
    op.Post(survey, bv::progress::Create());
    if (survey.Cuts())
        return {};
    if (survey.Feeds())
        return bv::Translate("every cut lies at the top of the stock: the depth is zero");
    return WhyNoFeed(op, inch);
}

std::wstring WhyCutsMisfit(const CMachineOp& op, bool inch)
{
    if (!op.IsEnabled() || !op.IsSelected())
        return {};
    if (const auto* flat = dynamic_cast<const OpWithContours*>(&op)) {
        std::wstring why = FlatCutsThroughPart(*flat, inch);
        // Small outlines are reported beside the part in the way, not instead of it, so both
        // reasons can appear.
        if (const std::wstring small = NameOutlinesTooSmall(op, inch); !small.empty())
            why += (why.empty() ? L"" : L"; ") + small;
        return why;
    }
    const auto* drill = dynamic_cast<const bvOpDrilling*>(&op);
    if (!drill)
        return {};
    // The drilling reasons do not exclude each other. Two closed holes and one narrower than the
    // drill give two sentences with a semicolon between them; a count of 0 adds nothing.
    std::wstring why;
    const auto add = [&why](const std::wstring& text) { why += (why.empty() ? L"" : L"; ") + text; };
    if (const int closed = drill->CountHolesClosedFromAbove())
        add(bv::TranslateFormat("{} of the holes no longer open to the top and are not drilled", closed));
    if (const int narrow = drill->CountHolesNarrowerThanTool())
        add(bv::TranslateFormat("the drill is larger than {} of the holes it drills", narrow));
    if (const std::wstring off = DrillPointsOffHoles(*drill, inch); !off.empty())
        add(off);
    return why;
}
