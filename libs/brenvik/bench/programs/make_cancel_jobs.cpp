// make_cancel_jobs FOLDER
//
// Writes the inputs of the cancel-latency and hostile-value runs of bench_job:
// a small part (a 30 x 30 mm height field rising 9 mm above a 1 mm floor) and,
// for it, one job per operation at the smallest step values its dialog accepts
// (a step-over of 1 % of the tool, a step-down of 0.001 mm), named
// min_KIND.bvf, and the jobs of step values only a file brings, named
// file_KIND_WHAT.bvf (the job reader refuses those values, naming each, and
// what is calculated is the value it keeps). Each is meant for
//   bench_job --cancel-after SECONDS JOB.bvf POST.con OUT.nc
// (the latency of Cancel) or for a plain run under a memory cap (the time and
// peak memory of work a hostile file asks for).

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
#include "bv/str.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OpContour.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOp2D.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "camlib/bvOpWaterline.h"

namespace {

// The cell must divide the side exactly: 30 / 0.5 gives the 60 cells a side that Part() casts to
// int. A cell that does not divide it would be cut down to a whole count and leave the part short
// of kSize, off the centre that Height() and Square() take.
constexpr double kSize = 30.0, kCell = 0.5;
// An eighth-inch cutter; the dialogs' least step-over is 1 % of it.
constexpr double kToolInch = 0.125;
// 0.125 x 25.4 = 3.175 mm. The tool builders are given the inch value, the step values below are
// in mm.
constexpr double kToolMM = kToolInch * 25.4;
// 3.175 / 100 = 0.03175 mm.
constexpr double kLeastStepover = kToolMM / 100.0;
constexpr double kLeastStepdown = 0.001;

// Height of the part's top at a point in mm: a cosine dome about the middle on a floor at 1, plus
// a ripple of up to 0.3 along x. At the centre (15, 15) it is 1 + 9 + 0.3 sin(7.5), about 10.28;
// beyond the dome the ripple takes the floor between 0.7 and 1.3.
double Height(double x, double y)
{
    const double dx = x - kSize / 2, dy = y - kSize / 2;
    const double r = std::sqrt(dx * dx + dy * dy);
    // The angle is held at a quarter turn from r = 12 outwards. Without that the cosine would go
    // negative, and far enough out it would rise again.
    return 1.0 + std::max(0.0, 9.0 * std::cos(std::min(r / 12.0, 1.0) * 1.5707963)) + 0.3 * std::sin(x / 2.0);
}

// Samples Height() on the grid and splits each cell into two triangles, 60 x 60 x 2 = 7,200 faces.
// It is the top surface alone, with no sides or bottom.
std::vector<CFace2> Part()
{
    const int n = static_cast<int>(kSize / kCell);
    // Corners are worked out from their indices, so neighbouring cells get identical coordinates
    // for a shared corner and no cracks open between them.
    auto at = [&](int i, int j) { return Point(i * kCell, j * kCell, Height(i * kCell, j * kCell)); };
    std::vector<CFace2> faces;
    auto add = [&](const Point& a, const Point& b, const Point& c) {
        // The normal follows the order of the corners. Both calls below go counter-clockwise seen
        // from above, so the normals point up; swapping two corners would turn one down.
        Point normal = (b - a).Cross(c - a);
        normal.Normalize();
        faces.emplace_back(a, b, c, normal);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return faces;
}

// A square of side 20 about the part's middle at height z (model coordinates).
OpContour Square(double z)
{
    CPolylinef path;
    // 15 - 10 = 5 and 15 + 10 = 25, so the square keeps 5 mm from each edge of the part.
    const float a = static_cast<float>(kSize / 2 - 10), b = static_cast<float>(kSize / 2 + 10);
    const float h = static_cast<float>(z);
    // The first corner is repeated at the end to close the path.
    for (const auto& p : {Pointf(a, a, h), Pointf(b, a, h), Pointf(b, b, h), Pointf(a, b, h), Pointf(a, a, h)})
        path.Add(p);
    return OpContour(path);
}

std::shared_ptr<CTool> Flat() { return MakeEndMill(1, kToolInch, 1.0, kToolInch, 2.5, 2); }
std::shared_ptr<CTool> Ball() { return MakeBallMill(2, kToolInch, 1.0, kToolInch, 2.5, 2); }

// Steps are in mm and go to the operation as given, with no clamping here, so the same function
// serves the least dialog values and the smaller ones of the file_ jobs. Settings not named here
// stay as the operation's constructor leaves them; the makers below work the same way.
std::shared_ptr<CMachineOp> Rough(double stepover, double stepdown)
{
    auto op = std::make_shared<bvOpRough>();
    op->SetTool(Flat());
    op->SetStepover(Dimension::FromMM(stepover));
    op->SetStepdown(Dimension::FromMM(stepdown));
    op->SetStockToLeave(Dimension::FromMM(0.2));
    return op;
}

std::shared_ptr<CMachineOp> Parallel(double stepover)
{
    auto op = std::make_shared<bvOpParallelFinish>();
    op->SetTool(Ball());
    op->SetStepover(Dimension::FromMM(stepover));
    return op;
}

std::shared_ptr<CMachineOp> Waterline(double stepdown)
{
    auto op = std::make_shared<bvOpWaterline>();
    op->SetTool(Ball());
    op->SetStepdown(Dimension::FromMM(stepdown));
    return op;
}

std::shared_ptr<CMachineOp> Composite(double stepover, double stepdown)
{
    auto op = std::make_shared<bvOpFinish>();
    op->SetTool(Ball());
    op->SetStepover(Dimension::FromMM(stepover));
    op->SetStepdown(Dimension::FromMM(stepdown));
    return op;
}

std::shared_ptr<CMachineOp> Pencil()
{
    auto op = std::make_shared<bvOpPencil>();
    op->SetTool(Ball());
    return op;
}

std::shared_ptr<CMachineOp> Pocket(double stepover, double stepdown)
{
    auto op = std::make_shared<bvOpPocket>();
    op->SetTool(Flat());
    op->SetStepover(Dimension::FromMM(stepover));
    op->SetStepdown(Dimension::FromMM(stepdown));
    // Height 6 lies between the floor, about 1, and the top of the dome, about 10.
    op->AddContour(Square(6.0));
    return op;
}

std::shared_ptr<CMachineOp> Contour(double stepdown)
{
    auto op = std::make_shared<bvOpContour>();
    op->SetTool(Flat());
    op->SetStepdown(Dimension::FromMM(stepdown));
    op->AddContour(Square(6.0));
    return op;
}

std::shared_ptr<CMachineOp> Cutout(double stepdown)
{
    auto op = std::make_shared<bvOp2D>();
    op->SetTool(Flat());
    op->SetStepdown(Dimension::FromMM(stepdown));
    return op;
}

std::shared_ptr<CMachineOp> Drilling()
{
    auto op = std::make_shared<bvOpDrilling>();
    op->SetTool(Flat());
    // Ten holes in a row at y = 5, from x = 5 to x = 5 + 2 x 9 = 23, all inside the 30 mm part.
    for (int i = 0; i < 10; ++i)
        op->AddLocation(5.0 + 2.0 * i, 5.0, 0.5);
    return op;
}

std::shared_ptr<CMachineOp> Face(double stepover, double stepdown)
{
    auto op = std::make_shared<bvOpFace>();
    op->SetTool(Flat());
    op->SetStepover(Dimension::FromMM(stepover));
    op->SetStepdown(Dimension::FromMM(stepdown));
    // The depth is a plain number, unlike the steps, which go through Dimension.
    op->SetMaxDepth(2.0);
    return op;
}

std::shared_ptr<CMachineOp> StockEdge(double stepdown)
{
    auto op = std::make_shared<bvOpStockEdgePrep>();
    op->SetTool(Flat());
    op->SetStepdown(Dimension::FromMM(stepdown));
    op->SetMaxDepth(10.0);
    return op;
}

// Builds a new document and part for each call, so the jobs differ only in their operation. The
// geometry has to be in place before the stock and zero are fitted to it. Returns false, with a
// message on stderr, if the save fails.
bool Write(const std::filesystem::path& folder, const std::string& name, const std::shared_ptr<CMachineOp>& op)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, Part()));
    ReplaceGeometry(doc, model);
    FitStockAndZeroUndoable(doc);
    doc->GetJob()->AddMachineOp(op);
    const std::filesystem::path path = folder / (name + ".bvf");
    if (!SaveJobFile(*doc, ToWide(path.string()))) {
        std::fprintf(stderr, "make_cancel_jobs: cannot write %s\n", path.string().c_str());
        return false;
    }
    // Printed only after a successful save, so stdout lists just the jobs written.
    std::printf("%s\n", path.string().c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cancel_jobs FOLDER\n");
        return 2;
    }
    RegisterMachineOps();
    const std::filesystem::path folder(argv[1]);
    // Missing parent folders are made too, and a folder that already exists is no error.
    std::filesystem::create_directories(folder);
    const double over = kLeastStepover, down = kLeastStepdown;
    // Each entry pairs a file name, without its extension, with a function that makes the
    // operation, so an operation is built only when its turn comes. The functions hold over and
    // down by reference, so both must outlive the table. A file_ name states the extreme value,
    // and a step it leaves out is an ordinary 1.0 mm.
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<CMachineOp>()>>> jobs = {
        {"min_rough", [&] { return Rough(over, down); }},
        {"min_parallel", [&] { return Parallel(over); }},
        {"min_waterline", [&] { return Waterline(down); }},
        {"min_composite", [&] { return Composite(over, down); }},
        {"min_pencil", [&] { return Pencil(); }},
        {"min_pocket", [&] { return Pocket(over, down); }},
        {"min_contour", [&] { return Contour(down); }},
        {"min_cutout", [&] { return Cutout(down); }},
        {"min_drilling", [&] { return Drilling(); }},
        {"min_face", [&] { return Face(over, down); }},
        {"min_stockedge", [&] { return StockEdge(down); }},
        {"file_rough_over_0.001", [&] { return Rough(0.001, 1.0); }},
        {"file_face_over_0.0001", [&] { return Face(0.0001, 1.0); }},
        {"file_face_down_1e-5_over_0.01", [&] { return Face(0.01, 1e-5); }},
        {"file_pocket_over_0.001", [&] { return Pocket(0.001, 1.0); }},
        {"file_pocket_down_1e-6", [&] { return Pocket(1.0, 1e-6); }},
        {"file_contour_down_1e-6", [&] { return Contour(1e-6); }},
    };
    // Stops at the first job that cannot be written; those before it stay in the folder.
    for (const auto& [name, make] : jobs)
        if (!Write(folder, name, make()))
            return 1;
    return 0;
}
