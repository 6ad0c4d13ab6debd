// make_saved_jobs FOLDER POST.con
//
// Writes small jobs that hold every kind of operation with its values at the
// ends of what its dialog takes (a drill's extra breakthrough negative,
// zero and large included), each as NAME.bvf beside NAME.nc: the G-code the
// job in memory gave through POST when it was saved. A later build must open
// each file to the same G-code; the tests keep a set written this way.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/DrillPlan.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OpContour.h"
#include "camlib/PostOutput.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpPocket.h"
#include "quiet_progress_bar.h"

namespace {

// Each job is built from scratch on the same synthetic part, a 30 mm square surface with a dome in
// the middle, sampled every 1 mm. main registers the operation kinds and then walks a table of
// named recipes. For each one, Write builds a document, gives it the part, the fitted stock and
// the recipe's operation, saves it, and passes the same document to WriteGCode. Milling operations
// come from Kind, which patches numbers into an operation's JSON form, and drilling comes from
// Drills, which describes a group of holes. The two constants fix the part for the whole set, so
// changing either alters every job.
constexpr double kSize = 30.0, kCell = 1.0;
// Both mills take this diameter and main uses it for stepovers, so a stepover of d is one full
// tool width, with no overlap between passes.
constexpr double kToolMM = 3.175;

// A cosine dome of 12 mm radius over a rippled base. At the centre, r = 0 gives 1 + 9 + 0.3 *
// sin(7.5), about 10.28. From r = 12 outwards the clamp holds the angle at a quarter turn, so the
// dome adds practically nothing and the height stays between 0.7 and 1.3.
double SavedHeight(double x, double y)
{
    const double dx = x - kSize / 2, dy = y - kSize / 2;
    const double r = std::sqrt(dx * dx + dy * dy);
    return 1.0 + std::max(0.0, 9.0 * std::cos(std::min(r / 12.0, 1.0) * 1.5707963)) + 0.3 * std::sin(x / 2.0);
}

std::vector<CFace2> SavedPart()
{
    // 30 cells a side, so 31 x 31 vertices and 1800 triangles. It is an open surface with no walls
    // or floor.
    const int n = static_cast<int>(kSize / kCell);
    // Neighbouring cells compute a shared corner from the same indices, so its coordinates match
    // exactly and the mesh has no cracks.
    auto at = [&](int i, int j) { return Point(i * kCell, j * kCell, SavedHeight(i * kCell, j * kCell)); };
    std::vector<CFace2> faces;
    auto add = [&](const Point& a, const Point& b, const Point& c) {
        Point normal = (b - a).Cross(c - a);
        normal.Normalize();
        faces.emplace_back(a, b, c, normal);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Both triangles run counterclockwise seen from above, which makes the cross product
            // in add point up. Swapping two corners would turn that face's normal downwards.
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return faces;
}

OpContour SavedSquare(double z)
{
    // A 20 mm square from 5 to 25 in X and Y, centred on the part. The first corner is added again
    // at the end to close the path.
    CPolylinef path;
    const float a = static_cast<float>(kSize / 2 - 10), b = static_cast<float>(kSize / 2 + 10);
    const float h = static_cast<float>(z);
    for (const auto& p : {Pointf(a, a, h), Pointf(b, a, h), Pointf(b, b, h), Pointf(a, b, h), Pointf(a, a, h)})
        path.Add(p);
    return OpContour(path);
}

// An operation of the kind with its tool, the given members of its JSON form
// set to the numbers given.
using Members = std::vector<std::pair<const char*, double>>;

std::shared_ptr<CMachineOp> Kind(const char* kind, std::shared_ptr<CTool> tool, const Members& members,
                                 bool limitAngle = false)
{
    // The result is used without a test, so the kind must be a registered name and
    // RegisterMachineOps must have run first.
    std::shared_ptr<CMachineOp> op = CreateMachineOp(kind);
    op->SetTool(std::move(tool));
    // The casts pick out the kinds that work along a drawn outline; the others get no contour. The
    // square lies at Z 6, between the part's base and the top of its dome.
    if (auto pocket = std::dynamic_pointer_cast<bvOpPocket>(op))
        pocket->AddContour(SavedSquare(6.0));
    if (auto contour = std::dynamic_pointer_cast<bvOpContour>(op))
        contour->AddContour(SavedSquare(6.0));
    // The form is taken after the tool and contour are set and then read back whole, so members
    // not named in the table go back with the values the operation already had.
    json_value form = op->ToJSON();
    // Spindle speed is written as a JSON integer and the other numbers as doubles, though the
    // table holds them all as double.
    for (const auto& [key, value] : members)
        if (std::string(key) == "rpm")
            form[key].SetInt(static_cast<int>(value));
        else
            form[key].SetDouble(value);
    if (limitAngle)
        form["limitSurfaceAngle"].SetBool(true);
    op->FromJSON(form);
    return op;
}

// The builders take inches: 3.175 / 25.4 = 0.125. Each call makes a new tool, so no two jobs share
// one.
std::shared_ptr<CTool> SavedFlat() { return MakeEndMill(1, kToolMM / 25.4, 1.0, kToolMM / 25.4, 2.5, 2); }
std::shared_ptr<CTool> SavedBall() { return MakeBallMill(2, kToolMM / 25.4, 1.0, kToolMM / 25.4, 2.5, 2); }

// Through holes standing above the part, drilled at their bottom less the
// breakthrough; the spot group over the same holes.
std::shared_ptr<CMachineOp> Drills(double breakThru, bool spot, double spotDepth, double plunge, int rpm,
                                   double diameter, double tipAngle)
{
    // The arguments are positional and easy to swap: Drills(-1000, false, 0, 1, 100, 1, 0) means
    // breakthrough -1000, no spotting, spot depth 0, plunge 1, 100 rpm, diameter 1 and tip angle
    // 0.
    drill_group group;
    group.diameter = diameter;
    group.breakThru = breakThru;
    group.spot = spot;
    group.spotDepth = spotDepth;
    group.plungeRate = plunge;
    group.rpm = rpm;
    group.tipAngle = tipAngle;
    group.toolNumber = 7;
    for (int i = 0; i < 4; ++i) {
        hole h;
        // The centres are (6, 8), (12, 11), (18, 14) and (24, 17), about 6.7 mm apart, so the 12
        // mm holes overlap.
        h.p = Point2d(6.0 + 6.0 * i, 8.0 + 3.0 * i);
        // The part peaks near 10.3, so a hole from 14 to 20 lies wholly above it.
        h.zmin = 14.0;
        h.zmax = 20.0;
        h.diameter = diameter;
        h.type = kHoleThrough;
        group.holes.push_back(h);
    }
    return MakeDrillOperation(group);
}

bool WriteGCode(CBrenvikDoc& doc, const std::string& post, const std::string& out)
{
    const auto job = doc.GetJob();
    std::wstring error;
    auto progress = bv::progress::Create();
    // The toolpaths must be calculated before WriteToolpaths can write them below.
    if (!job->Calculate(doc.GetGeometry(), std::make_shared<QuietProgressBar>(), error)) {
        std::fprintf(stderr, "make_saved_jobs: calculation failed: %s\n", ToUtf8(error).c_str());
        return false;
    }
    const auto setups = job->GetSetups();
    // The first operation's own tolerance replaces this 0.001 inch fallback, which serves only a
    // setup without operations.
    Dimension arcTolerance = Dimension::FromInch(0.001);
    if (const auto ops = setups.front()->GetOperations(); !ops.empty())
        arcTolerance = ops.front()->GetTolerance();
    CPostOutput output(arcTolerance);
    if (!output.Load(ToWide(post)))
        return false;
    output.SetInputUnits(doc.GetUnits());
    output.SetHome(Point(0, 0, job->GetSafeZ(setups.front()->GetProgramZero())));
    if (!output.Open(ToWide(out)))
        return false;
    job->WriteToolpaths(0, &output, progress.get());
    // Close has the last word, so a failure it reports makes the whole job fail.
    return output.Close();
}

// The operation is made only when Write calls make, so each job gets its own. An empty setJob
// leaves the job's settings as the document made them.
struct SavedJob {
    std::string name;
    std::function<std::shared_ptr<CMachineOp>()> make;
    std::function<void(CJob&)> setJob = nullptr;
};

bool Write(const std::filesystem::path& folder, const std::string& post, const SavedJob& saved)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, SavedPart()));
    // The geometry goes in before the fit, because stock and program zero are fitted to it.
    ReplaceGeometry(doc, model);
    FitStockAndZeroUndoable(doc);
    doc->GetJob()->AddMachineOp(saved.make());
    // Job settings are changed before saving, so the file and the G-code both carry them.
    if (saved.setJob)
        saved.setJob(*doc->GetJob());
    // The extension is appended to the name as text because names such as parallel_limit_0.1
    // contain a dot; replacing the extension would cut off the ".1".
    const std::filesystem::path path = folder / (saved.name + ".bvf");
    // The document is saved before its toolpaths are calculated, and a failed save skips the
    // G-code.
    if (!SaveJobFile(*doc, ToWide(path.string())) || !WriteGCode(*doc, post, (folder / (saved.name + ".nc")).string())) {
        std::fprintf(stderr, "make_saved_jobs: cannot write %s\n", saved.name.c_str());
        return false;
    }
    std::printf("%s\n", path.string().c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_saved_jobs FOLDER POST.con\n");
        return 2;
    }
    RegisterMachineOps();
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const double d = kToolMM;
    // Names become file names, so they must be unique or a later job overwrites an earlier one.
    // The lambdas capture d by reference, which holds because they run before main returns.
    const std::vector<SavedJob> jobs = {
        {"parallel_fast", [&] { return Kind("parallelfinish", SavedBall(), {{"stepover", d}, {"feedrate", 10000},
                                                                          {"plungerate", 10000}, {"rpm", 100000},
                                                                          {"tolerance", 0.15}}); }},
        {"parallel_slow", [&] { return Kind("parallelfinish", SavedFlat(), {{"stepover", d / 2}, {"feedrate", 1},
                                                                          {"plungerate", 1}, {"rpm", 100},
                                                                          {"tolerance", 0.0254}}); }},
        {"parallel_limit_0.1", [&] { return Kind("parallelfinish", SavedBall(), {{"stepover", d}, {"maxAngle", 0.1}},
                                                 true); }},
        {"parallel_limit_89", [&] { return Kind("parallelfinish", SavedBall(), {{"stepover", d}, {"maxAngle", 89}},
                                                true); }},
        {"rough_deep", [&] { return Kind("parallelrough", SavedFlat(), {{"stepover", d}, {"stepdown", 50},
                                                                      {"stockToLeave", 0}}); }},
        {"rough_leave", [&] { return Kind("parallelrough", SavedFlat(), {{"stepover", d}, {"stepdown", 2},
                                                                       {"stockToLeave", 1.5}}); }},
        {"waterline_0.1", [&] { return Kind("waterline", SavedBall(), {{"stepdown", 2}, {"minAngle", 0.1}}); }},
        {"waterline_89", [&] { return Kind("waterline", SavedBall(), {{"stepdown", 100}, {"minAngle", 89}}); }},
        {"composite_1", [&] { return Kind("compositefinish", SavedBall(), {{"stepover", d}, {"stepdown", 2},
                                                                         {"maxAngle", 1}}); }},
        {"composite_89", [&] { return Kind("compositefinish", SavedBall(), {{"stepover", d}, {"stepdown", 50},
                                                                          {"maxAngle", 89}}); }},
        {"pencil", [&] { return Kind("pencil", SavedBall(), {}); }},
        {"pocket", [&] { return Kind("pocket", SavedFlat(), {{"stepover", d}, {"stepdown", 50}}); }},
        {"contour", [&] { return Kind("contour", SavedFlat(), {{"stepdown", 50}}); }},
        {"cutout_0.5", [&] { return Kind("twod", SavedFlat(), {{"stepdown", 3}, {"rampAngle", 0.5},
                                                             {"ramprate", 1}}); }},
        {"cutout_90", [&] { return Kind("twod", SavedFlat(), {{"stepdown", 50}, {"rampAngle", 90},
                                                            {"ramprate", 10000}}); }},
        {"face_far", [&] { return Kind("face", SavedFlat(), {{"stepover", d}, {"stepdown", 0}, {"plungerate", 0},
                                                           {"extraDistance", 200}, {"maxDepth", 75}}); }},
        {"face_near", [&] { return Kind("face", SavedFlat(), {{"stepover", d}, {"stepdown", 0.5},
                                                            {"extraDistance", 0}, {"maxDepth", 1}}); }},
        {"stockedge", [&] { return Kind("stockEdgePrep", SavedFlat(), {{"stepover", d}, {"stepdown", 50},
                                                                     {"plungerate", 0}, {"xMargin", 200},
                                                                     {"yMargin", 0}, {"maxDepth", 75}}); }},
        {"drill_breakthru_-2", [] { return Drills(-2, false, 0, 100, 5000, 6, 118); }},
        {"drill_breakthru_-1000", [] { return Drills(-1000, false, 0, 1, 100, 1, 0); }},
        {"drill_breakthru_0", [] { return Drills(0, false, 0, 10000, 100000, 12, 135); }},
        {"drill_breakthru_1000", [] { return Drills(1000, false, 0, 100, 5000, 6, 90); }},
        {"drill_spot_0", [] { return Drills(0, true, 0, 100, 5000, 6, 118); }},
        {"drill_spot_-3", [] { return Drills(0, true, -3, 100, 5000, 6, 118); }},
        {"drill_spot_1000", [] { return Drills(0, true, 1000, 100, 5000, 6, 118); }},
        {"job_edges_high", [&] { return Kind("pencil", SavedBall(), {}); },
         [](CJob& job) {
             // The margin runs against the other numbers: it is 0 here, beside the large retract
             // height and tolerance, and 50 in the low job.
             job.SetRetractHeight(10000);
             job.SetMachineWholeStock(true);
             job.SetMachineMargin(0);
             job.SetTolerance(0.15);
         }},
        {"job_edges_low", [&] { return Kind("pencil", SavedBall(), {}); },
         [](CJob& job) {
             job.SetRetractHeight(0.001);
             job.SetMachineMargin(50);
             job.SetTolerance(0.00025);
         }},
    };
    // The first failure ends the run with status 1, leaving the files of earlier jobs in the
    // folder.
    for (const SavedJob& saved : jobs)
        if (!Write(folder, argv[2], saved))
            return 1;
    return 0;
}
