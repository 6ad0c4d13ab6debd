/*
 * Builds a cutter-location net for a fixed test cutter over the model and draws it into the scene.
 * Run drops the last display, checks that model, setup and stock exist, and converts its inch
 * constants to the document's unit. It then builds the net, searches it for bends, and only after
 * that adds the fibres and the cubes. The handles of the drawn objects stay in the command until
 * the next run.
 */
#include "commands/CMDShowCLNet.h"

#include <cmath>
#include <memory>
#include <string>

#include "Brenvik.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Geometry.h"
#include "brenvik/Job.h"
#include "bv/dimension.h"
#include "bv/progress.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "commands/CommandView.h"

namespace {

// The net's own chord tolerance, the same plain value every net uses.
constexpr double kNetChordTolerance = 0.001;

// The test cutter and the accuracy, in inches.
constexpr double kToleranceInch = 0.001;
constexpr double kCutterRadiusInch = 0.125;
constexpr double kFluteLengthInch = 1.0;
constexpr double kCubeHalfInch = 0.003;

const GLColor kFibreColour(0.0f, 1.0f, 0.0f, 1.0f);
const GLColor kBendColour(1.0f, 0.0f, 0.0f, 1.0f);

// The document's unit, whatever the interface shows.
double InDocUnits(const CBrenvikDoc& doc, double inches)
{
    // In a millimetre document 0.125 inch becomes 3.175; in an inch document it stays 0.125.
    return Dimension(Dimension::kInch, inches).GetValue(doc.GetUnits());
}

bool Refuse(CBrenvik* app, const char* message)
{
    // A run without an app object still reports its refusal, through the global platform.
    GuiPlatform* platform = app ? static_cast<GuiPlatform*>(app) : GetPlatform();
    platform->Error(bv::Translate(message));
    return false;
}

}  // namespace

void ShowCLNetFibres(bv::scene& scene, const std::vector<std::vector<ProjectedPoint>>& fibres,
                     std::vector<bv::scene_handle>& handles)
{
    // An empty fibre also gets a polyline and a handle, so the new handles match the fibres one to
    // one.
    for (const std::vector<ProjectedPoint>& fibre : fibres) {
        CPolylinef line;
        line.Reserve(static_cast<int>(fibre.size()));
        for (const ProjectedPoint& point : fibre)
            line.Add(point.p);
        handles.push_back(scene.AddPolyline(line, kFibreColour));
    }
}

bool CCMDShowCLNet::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    // Cleared before the checks, so a refused run, or one whose net build throws, keeps no handles
    // or point count from the run before.
    fibreHandles.clear();
    bendHandles.clear();
    shownPoints = 0;
    RedrawCommandView();

    // The net needs all three; without them there is nothing to show.
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    if (!geometry || geometry->IsEmpty())
        return Refuse(app, "There is no model to build the cutter-location net on.");
    const std::shared_ptr<CJob> job = doc->GetJob();
    if (!job || job->GetSetupCount() == 0)
        return Refuse(app, "The job has no setup to build the cutter-location net for.");
    const std::shared_ptr<CStock> stock = job->GetStock();
    if (!stock || !stock->GetBoundingBox().IsValid())
        return Refuse(app, "The job has no stock to build the cutter-location net in.");

    bv::cl_net net(kNetChordTolerance);
    ProjectedPointChain bends;

    const double tolerance = InDocUnits(*doc, kToleranceInch);
    const double radius = InDocUnits(*doc, kCutterRadiusInch);
    const bv::cl_cutter cutter(radius, radius, 0.0, InDocUnits(*doc, kFluteLengthInch), radius, 0.0);
    // Dividing by the square root of two makes the diagonal of a square grid cell equal to the
    // cutter's radius at tolerance height. A radius of 3.175 there gives a spacing of about 2.245.
    const double spacing = cutter.RadiusAtHeight(tolerance) / std::sqrt(2.0);

    auto progress = std::make_shared<bv::progress>();
    // One child for making the cutter-location geometry, one for building the net.
    progress->CreateChildren(2);

    // The second radius is taken at a third of the tolerance, lower on the cutter than the height
    // used for the spacing.
    const std::shared_ptr<bv::cl_geometry> clGeometry =
        geometry->MakeCLGeometry(cutter.GetMaxRadius(), cutter.RadiusAtHeight(tolerance / 3.0), tolerance,
                                 progress->GetChild(0));
    const BoundingBox box = stock->GetBoundingBox();
    // A net the pre-flight refuses throws here, before anything is drawn.
    net.Build(clGeometry, box, spacing, tolerance / GetSampleDivisor(), &cutter, box.GetMin().z, tolerance,
              progress->GetChild(1));
    net.FindBends(bends, GetNetBendAngleDegrees());

    bv::scene& scene = bv::scene::Get();
    // Both directions share one handle list, the x fibres first and the y fibres after them.
    ShowCLNetFibres(scene, net.xFibres, fibreHandles);
    ShowCLNetFibres(scene, net.yFibres, fibreHandles);
    for (const auto* fibres : {&net.xFibres, &net.yFibres})
        for (const auto& fibre : *fibres)
            shownPoints += fibre.size();

    CPolylinef cubeCentres;
    for (const ProjectedPoint& bend : bends)
        cubeCentres.Add(bend.p);
    // All the bends go into one display object, so the list holds a single handle however many
    // bends there are, even when none was found.
    bendHandles.push_back(scene.AddCubes(cubeCentres, InDocUnits(*doc, kCubeHalfInch), kBendColour));

    RedrawCommandView();
    return true;
}
