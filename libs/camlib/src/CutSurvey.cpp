#include "camlib/CutSurvey.h"

#include <algorithm>

#include "bv/BoundingBox.h"
#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/OpCommon.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"
#include "camlib/UncutOutlines.h"
#include "camlib/bvOpDrilling.h"

namespace {

// A move this little below the top only grazes it: the finest tolerance any
// operation computes with.
constexpr double kLeastCutMM = 0.001;

std::wstring WhyNoFeed(CMachineOp& op)
{
    if (auto* flat = dynamic_cast<OpWithContours*>(&op))
        return flat->GetContours().empty()
                   ? bv::Translate("no outline is picked")
                   : bv::Translate("the tool does not fit inside the picked outlines");
    if (auto* drill = dynamic_cast<bvOpDrilling*>(&op)) {
        if (drill->GetLocations().empty())
            return bv::Translate("no hole is picked");
        if (drill->CountHolesClosedFromAbove() == static_cast<int>(drill->GetLocations().size()))
            return bv::Translate("no picked hole opens to the top of the part");
        return bv::Translate("no picked hole lies inside the machining area");
    }
    return bv::Translate("nothing to cut was found inside the machining area");
}

}  // namespace

void CutSurvey::ArcXY(const Point&, const Point& start, const Point& end, bool)
{
    Feed(std::min(start.z, end.z));
}

void CutSurvey::Feed(double z)
{
    ++feeds;
    if (z < top - kLeastCutMM)
        ++cuts;
}

double StockTopZ(const cam_setup& setup)
{
    const std::shared_ptr<CStock> stock = setup.GetStock();
    return stock ? stock->GetBoundingBox(setup.GetProgramZero().GetFrame()).max.z : 0.0;
}

std::wstring WhyNothingIsCut(CMachineOp& op, double stockTopZ)
{
    if (!op.IsEnabled() || !op.IsSelected())
        return {};
    CutSurvey survey(stockTopZ);
    op.Post(survey, bv::progress::Create());
    if (survey.Cuts())
        return {};
    if (survey.Feeds())
        return bv::Translate("every cut lies at the top of the stock: the depth is zero");
    return WhyNoFeed(op);
}

std::wstring WhyCutsMisfit(const CMachineOp& op)
{
    if (!op.IsEnabled() || !op.IsSelected())
        return {};
    const auto* drill = dynamic_cast<const bvOpDrilling*>(&op);
    if (!drill)
        return NameOutlinesTooSmall(op);
    std::wstring why;
    const auto add = [&why](const std::wstring& text) { why += (why.empty() ? L"" : L"; ") + text; };
    if (const int closed = drill->CountHolesClosedFromAbove())
        add(bv::TranslateFormat("{} of the holes no longer open to the top and are not drilled", closed));
    if (const int narrow = drill->CountHolesNarrowerThanTool())
        add(bv::TranslateFormat("the drill is larger than {} of the holes it drills", narrow));
    return why;
}
