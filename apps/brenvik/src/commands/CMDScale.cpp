#include "CMDScale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "Brenvik.h"
#include "ImportWindow.h"
#include "MainFrameWindow.h"
#include "ScaleEdit.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MachineDefinition.h"
#include "camlib/OperationLimits.h"
#include "dlgScale.h"
#include "gui/RangeMessages.h"
#include "../TrText.h"

namespace {

ScaleDialogRunner& ScaleRunner()
{
    static ScaleDialogRunner runner;
    return runner;
}

// The largest factor that keeps the scaled model where a job reaches (no
// machine asks less) along one axis, from the model's reach along it in the
// units the extents are kept in; infinite for an axis that reaches nowhere.
double ReachedFactorLimit(double low, double high, int units)
{
    const double reachMM = Dimension::Convert(std::max(std::fabs(low), std::fabs(high)), units, Dimension::kMM);
    return reachMM > 0 ? kMaxSetupPositionMM / reachMM : std::numeric_limits<double>::infinity();
}

// One dialog for the whole command, so that showing it again keeps what the
// user typed.
class ScaleQuestion {
public:
    int Ask(ScaleFactors& factors, const Point& min, const Point& max, int units)
    {
        if (ScaleRunner())
            return ScaleRunner()(factors);
        if (!dialog)
            dialog = std::make_unique<CdlgScale>(GetMainFrameWindow());
        // Each field refuses a factor that would take the model out of reach,
        // while the dialog is open and what was typed is in sight.
        dialog->LimitFactors(ReachedFactorLimit(min.x, max.x, units), ReachedFactorLimit(min.y, max.y, units),
                             ReachedFactorLimit(min.z, max.z, units));
        const int answer = dialog->ShowModal();
        factors = {dialog->scaleX, dialog->scaleY, dialog->scaleZ};
        return answer;
    }

private:
    std::unique_ptr<CdlgScale> dialog;
};

// The scaled model must stay where a job reaches (no machine asks less): each
// factor's range follows from the model's reach along its axis, in the units
// the extents are kept in.
std::optional<std::wstring> ScaledReachProblem(const Point& min, const Point& max, int units, const ScaleFactors& f)
{
    const struct {
        double low, high, factor;
        const char* name;
    } axes[] = {{min.x, max.x, f.x, "X"}, {min.y, max.y, f.y, "Y"}, {min.z, max.z, f.z, "Z"}};
    for (const auto& axis : axes) {
        const double limit = ReachedFactorLimit(axis.low, axis.high, units);
        if (!std::isfinite(limit))
            continue;
        if (auto problem = NumberRangeMessage(axis.factor, 4, 0.0, limit, Tr(axis.name)))
            return problem;
    }
    return std::nullopt;
}

bool ContinueAlthoughTooLarge()
{
    // Yes makes a part the machine cannot reach: Enter does not give it.
    wxMessageDialog question(GetMainFrameWindow(), Tr("The geometry will be larger than your machine.  Continue?"),
                             Tr("Warning"), wxYES_NO | wxNO_DEFAULT);
    return question.ShowModal() != wxID_NO;
}

}  // namespace

void SetScaleDialogRunner(ScaleDialogRunner runner) { ScaleRunner() = std::move(runner); }

bool CCMDScale::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> model = doc->GetGeometry();
    if (!model)
        return false;
    if (model->IsEmpty()) {
        GetPlatform()->MessageBox(Tr("No file loaded"), Tr("Warning"));
        return false;
    }
    Point min, max;
    model->GetExtents(min, max);
    ScaleQuestion question;
    ScaleFactors f;
    for (;;) {
        if (question.Ask(f, min, max, doc->GetUnits()) != CdlgScale::kAccepted)
            return false;
        if (const auto problem = ScaleFactorProblem(f.x, f.y, f.z)) {
            GetPlatform()->Error(*problem);
            return false;
        }
        if (const auto problem = ScaledReachProblem(min, max, doc->GetUnits(), f)) {
            GetPlatform()->Error(*problem);
            return false;
        }
        const BoundingBox scaled(Point(min.x * f.x, min.y * f.y, min.z * f.z),
                                 Point(max.x * f.x, max.y * f.y, max.z * f.z));
        if (app->GetCurrentMachine().FitsInTravel(scaled, doc->GetUnits()) || ContinueAlthoughTooLarge())
            break;
    }
    if (!ScaleDocumentUndoable(doc->shared_from_this(), f.x, f.y, f.z))
        return false;
    GetImportWindow().RefreshView();
    return true;
}
