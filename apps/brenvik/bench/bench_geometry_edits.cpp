// How long the event loop goes unanswered while the edits that change every
// face of a large model run, and the frame the view draws after each, one
// line each:
//   EDIT triangles N longest_unanswered_s S total_s S
//   frame_after EDIT triangles N first_slice_s S longest_later_s S
// EDIT: scale (Scale's OK: model, stock, regions, undo record), rotate
// (Rotate Geometry's OK, one axis, as the command runs it), arrange (the bake
// of Arrange's OK with its undo record), scale_relief (Scale's OK on a
// relief), and the undo of each.
// Usage: bench_geometry_edits [TRIANGLES...] (default 2000000 4500000). Needs
// a display (xvfb-run with Mesa's software OpenGL).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>
#include <wx/timer.h>

#include "BenchGLWindow.h"
#include "Preferences.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/Undo.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/Stock.h"
#include "commands/BakeBehindProgress.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/ScaleEdit.h"
#include "view/GLEngine.h"
#include "view/RenderController.h"

namespace {

class EditsBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A wavy terrain of about n triangles over 100 x 100 mm.
std::vector<CFace2> EditsTerrain(std::size_t n)
{
    const auto side = static_cast<std::size_t>(std::sqrt(n / 2.0)) + 1;
    std::vector<CFace2> faces;
    faces.reserve(2 * side * side);
    const double step = 100.0 / side;
    auto at = [&](std::size_t i, std::size_t j) {
        const double x = i * step - 50.0, y = j * step - 50.0;
        return Point(x, y, 5.0 + 2.0 * std::sin(x * 0.2) * std::cos(y * 0.2));
    };
    for (std::size_t i = 0; i < side && faces.size() < n; ++i)
        for (std::size_t j = 0; j < side && faces.size() < n; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            faces.emplace_back(a, b, c, Point(0, 0, 1));
            faces.emplace_back(a, c, d, Point(0, 0, 1));
        }
    return faces;
}

struct EditsScene {
    std::shared_ptr<CBrenvikDoc> doc;
    std::shared_ptr<CPolygonModel2> model;
};

EditsScene SceneOf(std::size_t n)
{
    EditsScene scene;
    scene.model = std::make_shared<CPolygonModel2>();
    scene.model->AddObject(MakePolygonObject(kPolygonPart, EditsTerrain(n)));
    scene.doc = std::make_shared<CBrenvikDoc>();
    scene.doc->SetGeometry(scene.model);
    scene.doc->GetJob()->SetStock(std::make_shared<CRectStock>(scene.model->GetBoundingBox(true)));
    return scene;
}

// The frame the view draws of the document as it stands, a slice at a time.
class EditsFrame {
public:
    EditsFrame(CGLEngine& engine, wxGLCanvas& canvas) : engine(engine), canvas(canvas) {}

    void Draw(double& first, double& longest)
    {
        first = longest = 0.0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (bool begun = false; !begun || !engine.FrameWhole();) {
            const auto start = Clock::now();
            if (begun)
                engine.DrawMore();
            else
                engine.Draw();
            if (engine.FrameWhole()) {
                glFinish();
                canvas.SwapBuffers();
            } else {
                glFlush();
            }
            (begun ? longest : first) = std::max(begun ? longest : first, Seconds(start));
            begun = true;
            wxTheApp->Yield();
        }
    }

    void Print(const char* edit, std::size_t n)
    {
        double first = 0, longest = 0;
        Draw(first, longest);
        std::printf("frame_after %s triangles %zu first_slice_s %.3f longest_later_s %.3f\n", edit, n, first,
                    longest);
    }

    CGLEngine& engine;
    wxGLCanvas& canvas;
};

// How long the event loop goes unanswered while an edit runs: a timer due
// every millisecond notes the longest gap between its ticks, the edit's own
// start and end included.
class Answering {
public:
    Answering()
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    }
    // The edit's longest unanswered stretch and its whole time.
    void Measure(const std::function<void()>& edit, double& longest, double& total)
    {
        this->longest = 0.0;
        const auto start = Clock::now();
        last = start;
        timer.Start(1);
        edit();
        Tick();
        timer.Stop();
        longest = this->longest;
        total = Seconds(start);
    }

private:
    void Tick()
    {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    }

    wxTimer timer;
    Clock::time_point last;
    double longest = 0.0;
};

void PrintEdit(const char* edit, std::size_t n, const std::function<void()>& step, EditsFrame& frame)
{
    Answering answering;
    double longest = 0, total = 0;
    answering.Measure(step, longest, total);
    std::printf("%s triangles %zu longest_unanswered_s %.3f total_s %.3f\n", edit, n, longest, total);
    frame.Print(edit, n);
}

void MeasureEdits(std::size_t n, EditsFrame& frame)
{
    EditsScene scene = SceneOf(n);
    frame.engine.SetDocumentSource([&scene] { return scene.doc.get(); });
    frame.engine.SetRenderController(std::make_shared<CRenderStandard>());
    double first = 0, longest = 0;
    frame.Draw(first, longest);

    PrintEdit("scale", n, [&] { ScaleDocumentUndoable(scene.doc, 1.01, 1.01, 1.01); }, frame);
    PrintEdit("scale_undo", n, [&] { scene.doc->Undo(); }, frame);

    // Rotate Geometry's OK, as the command carries it out.
    CCMDRotateGeometry rotate;
    SetRotateAnglesPrompt([](RotateAngles& a) {
        a = {0, 0, 30};
        return true;
    });
    json_value args;
    PrintEdit("rotate", n, [&] { rotate.Run(nullptr, scene.doc.get(), args); }, frame);
    SetRotateAnglesPrompt({});
    PrintEdit("rotate_undo", n, [&] { scene.doc->Undo(); }, frame);

    // Arrange's OK with the part moved, as the command bakes it: the objects
    // kept for the undo, which puts them back.
    PrintEdit("arrange", n, [&] {
        for (const auto& object : scene.model->GetObjects()) {
            ObjectTransform placement;
            placement.AddOffset(5, 5, 0);
            object->SetObjectTransform(placement);
        }
        const std::vector<std::shared_ptr<bvPolygonObject>> objects = scene.model->GetObjects();
        BakeBehindProgress(objects, [&](std::vector<std::shared_ptr<bvPolygonObject>> baked) {
            for (const auto& object : objects)
                object->SetObjectTransform(ObjectTransform());
            scene.model->GetObjectList() = std::move(baked);
            scene.doc->PushUndo(bvUndoFunction::Create(L"Arrange", [model = scene.model, objects] {
                model->GetObjectList() = objects;
                model->InvalidateExtents();
                model->Changed();
                return true;
            }));
        });
        scene.model->InvalidateExtents();
        scene.model->Changed();
    }, frame);
    PrintEdit("arrange_undo", n, [&] { scene.doc->Undo(); }, frame);
    std::fflush(stdout);
    frame.engine.SetRenderController(nullptr);
    frame.engine.SetDocumentSource([] { return nullptr; });
}

// A relief of about n triangles scaled, and the scale undone.
void MeasureReliefScale(std::size_t n, EditsFrame& frame)
{
    const int side = static_cast<int>(std::sqrt(n / 2.0)) + 1;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto grey = static_cast<unsigned char>(127.5 + 127.0 * std::sin(x * 0.03) * std::cos(y * 0.04));
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(y) * side + x) * 3 + c] = grey;
        }
    auto relief = std::make_shared<bvReliefModel>();
    relief->SetImage(ReliefImage(side, side, std::move(rgb)), 100.0 / side, 3.0, false, nullptr);
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(relief);
    doc->GetJob()->SetStock(std::make_shared<CRectStock>(relief->GetBoundingBox(true)));
    frame.engine.SetDocumentSource([&doc] { return doc.get(); });
    frame.engine.SetRenderController(std::make_shared<CRenderStandard>());
    double first = 0, longest = 0;
    frame.Draw(first, longest);
    PrintEdit("scale_relief", n, [&] { ScaleDocumentUndoable(doc, 1.01, 1.01, 1.5); }, frame);
    PrintEdit("scale_relief_undo", n, [&] { doc->Undo(); }, frame);
    frame.engine.SetRenderController(nullptr);
    frame.engine.SetDocumentSource([] { return nullptr; });
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {2000000, 4500000};
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    BenchGLWindow window;
    if (!window.Open(new EditsBenchApp, argv, "bench_geometry_edits"))
        return 1;
    wxGLCanvas* canvas = &window.Canvas();
    MemoryPreferences preferences;
    SetPrefs(&preferences);
    {
        // The progress windows' own loops run inside this one, as inside the
        // program's main loop, and hand it back when they end.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        CGLEngine engine;
        engine.Resize(800, 600);
        engine.SetIsoView();
        EditsFrame frame(engine, *canvas);
        for (const std::size_t n : sizes)
            MeasureEdits(n, frame);
        for (const std::size_t n : sizes)
            MeasureReliefScale(n, frame);
    }
    SetPrefs(nullptr);
    window.Close();
    return 0;
}
