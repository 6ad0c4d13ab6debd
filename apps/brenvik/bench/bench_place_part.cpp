// Figures for placing a large part, one line each:
//   orient_pick triangles N seconds S          (clone, turn, refit the stock)
//   rotate axes N seconds S undo_seconds S    (the "RotateGeometry" command)
//   arrange_accept triangles N seconds S       (undo copies and the bake)
//   arrange_pick objects N seconds_per_move S  (one picking pass per mouse move)
//   orient_idle seconds S cpu_seconds S        (the dialog loop waiting for the user)
// Usage: bench_place_part [TRIANGLES] (default about 1000000). The idle figure
// needs a display (xvfb-run will do).

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "AppFolders.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "bv/platform/ExecutablePath.h"
#include "bv/str.h"
#include "camlib/Stock.h"
#include "commands/ArrangeRays.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/OrientChoice.h"
#include "commands/OrientDialog.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A closed box whose sides are cut into n x n squares: 12 n^2 triangles.
std::vector<CFace2> FineBox(const Point& lo, const Point& hi, int n)
{
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(12) * n * n);
    const Point size = hi - lo;
    // Each side: a corner, two edge vectors (counter-clockwise seen from outside) and the normal.
    const struct {
        Point origin, u, v, normal;
    } sides[6] = {
        {lo, Point(0, size.y, 0), Point(size.x, 0, 0), Point(0, 0, -1)},
        {Point(lo.x, lo.y, hi.z), Point(size.x, 0, 0), Point(0, size.y, 0), Point(0, 0, 1)},
        {lo, Point(size.x, 0, 0), Point(0, 0, size.z), Point(0, -1, 0)},
        {Point(lo.x, hi.y, lo.z), Point(0, 0, size.z), Point(size.x, 0, 0), Point(0, 1, 0)},
        {lo, Point(0, 0, size.z), Point(0, size.y, 0), Point(-1, 0, 0)},
        {Point(hi.x, lo.y, lo.z), Point(0, size.y, 0), Point(0, 0, size.z), Point(1, 0, 0)},
    };
    for (const auto& s : sides)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const auto at = [&](int a, int b) { return s.origin + s.u * (double(a) / n) + s.v * (double(b) / n); };
                faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), s.normal);
                faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), s.normal);
            }
    return faces;
}

std::shared_ptr<CBrenvikDoc> DocumentWith(std::shared_ptr<CPolygonModel2> model)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(model);
    doc->GetJob()->SetStock(std::make_shared<CRectStock>(model->GetBoundingBox(true)));
    return doc;
}

void OrientPick(int n)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(0, FineBox(Point(0, 0, 0), Point(20, 50, 100), n)));
    const auto doc = DocumentWith(model);
    const auto start = std::chrono::steady_clock::now();
    doc->SetGeometry(OrientedCopy(*model, kOrientFront));
    FitStockToGeometryUndoable(doc);
    std::printf("orient_pick triangles %u seconds %.3f\n", model->GetTriangleCount(), Seconds(start));
}

void Rotate(int n, RotateAngles angles, int axes)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(0, FineBox(Point(0, 0, 0), Point(100, 50, 20), n)));
    const auto doc = DocumentWith(model);
    CCMDRotateGeometry command;
    SetRotateAnglesPrompt([angles](RotateAngles& a) {
        a = angles;
        return true;
    });
    json_value args;
    auto start = std::chrono::steady_clock::now();
    command.Run(nullptr, doc.get(), args);
    const double turn = Seconds(start);
    start = std::chrono::steady_clock::now();
    doc->Undo();
    std::printf("rotate axes %d seconds %.3f undo_seconds %.3f\n", axes, turn, Seconds(start));
    SetRotateAnglesPrompt({});
}

void ArrangeAccept(int n)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(0, FineBox(Point(0, 0, 0), Point(100, 50, 20), n)));
    auto object = model->GetObject(0);
    ObjectTransform placement;
    placement.AddRotation(45, 0, 90);
    placement.AddOffset(5, 5, 0);
    object->SetObjectTransform(placement);
    const auto start = std::chrono::steady_clock::now();
    auto copy = MakePolygonObject(*object);  // what the undo step keeps
    object->ApplyPlacement();
    model->InvalidateExtents();
    model->Changed();
    std::printf("arrange_accept triangles %u seconds %.3f\n", model->GetTriangleCount(), Seconds(start));
}

void ArrangePick(int objects, int trianglesEach)
{
    const int n = std::max(1, static_cast<int>(std::sqrt(trianglesEach / 12.0)));
    std::vector<std::shared_ptr<bvPolygonObject>> list;
    for (int i = 0; i < objects; ++i) {
        const Point lo(10.0 * (i % 10), 10.0 * (i / 10), 0);
        list.push_back(MakePolygonObject(0, FineBox(lo, lo + Point(8, 8, 5), n)));
    }
    const int moves = 200;
    // A placement changed before every move: the boxes are measured again each time.
    auto start = std::chrono::steady_clock::now();
    int hits = 0;
    for (int m = 0; m < moves; ++m) {
        std::vector<BoundingBox> boxes;
        for (const auto& object : list)
            boxes.push_back(object->GetTransformedBounds());
        for (const auto& box : boxes) {
            Point entry;
            hits += RayHitsBox(Point(m % 100, 54, 100), Point(0, 0, -1), box.GetMin(), box.GetMax(), entry);
        }
    }
    const double measured = Seconds(start) / moves;
    // Without a placement change the boxes come from the command's cache.
    std::vector<BoundingBox> cached;
    for (const auto& object : list)
        cached.push_back(object->GetTransformedBounds());
    start = std::chrono::steady_clock::now();
    for (int m = 0; m < moves; ++m)
        for (const auto& box : cached) {
            Point entry;
            hits += RayHitsBox(Point(m % 100, 54, 100), Point(0, 0, -1), box.GetMin(), box.GetMax(), entry);
        }
    std::printf("arrange_pick objects %d triangles_each %d seconds_per_move %.6f cached_seconds_per_move %.9f (%d)\n",
                objects, 12 * n * n, measured, Seconds(start) / moves, hits);
}

void OrientIdle()
{
    CCMDOrientGeometry command;
    std::unique_ptr<OrientView> view;
    try {
        view = MakeOrientDialogView(command);
    } catch (...) {
        std::printf("orient_idle skipped: no dialog resource\n");
        return;
    }
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    while (Seconds(start) < 2.0)
        view->WaitForEvents();
    std::printf("orient_idle seconds %.3f cpu_seconds %.3f\n", Seconds(start), CpuSeconds() - cpu);
    view->Close();
}

}  // namespace

int main(int argc, char** argv)
{
    const long triangles = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int n = std::max(1, static_cast<int>(std::sqrt(triangles / 12.0)));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    OrientPick(n);
    Rotate(n, {90, 0, 0}, 1);
    Rotate(n, {90, 30, 45}, 3);
    ArrangeAccept(n);
    ArrangePick(100, 10000);

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::printf("orient_idle skipped: no display\n");
        return 0;
    }
    // The dialog's resource lies beside the program, as for the application.
    std::wstring dir;
    Utf8ToWide(dir, GetExecutableDir());
    SetAppDir(dir);
    OrientIdle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
