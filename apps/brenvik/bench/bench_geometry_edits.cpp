// How long the GUI thread is held by the edits that change every face of a
// large model in place, one line each:
//   scale triangles N seconds S undo_seconds S      (Scale's OK: model, stock, regions, undo record)
//   rotate triangles N seconds S undo_seconds S     (Rotate Geometry's OK, one axis)
//   arrange_accept triangles N seconds S undo_seconds S (the undo copies and the bake)
// then the frame the view draws after each, through the view's own slices:
//   frame_after EDIT triangles N first_slice_s S longest_later_s S
// Usage: bench_geometry_edits [TRIANGLES...] (default 2000000 4500000). The
// frame figures need a display (xvfb-run with Mesa's software OpenGL).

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
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

#include "Preferences.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/Undo.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/Stock.h"
#include "commands/CMDArrange.h"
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

double TimeOf(const std::function<void()>& step)
{
    const auto start = Clock::now();
    step();
    return Seconds(start);
}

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

void MeasureEdits(std::size_t n, EditsFrame* frame)
{
    EditsScene scene = SceneOf(n);
    std::shared_ptr<CRenderStandard> controller;
    if (frame) {
        frame->engine.SetDocumentSource([&scene] { return scene.doc.get(); });
        controller = std::make_shared<CRenderStandard>();
        frame->engine.SetRenderController(controller);
        double first = 0, longest = 0;
        frame->Draw(first, longest);
    }
    const double scale = TimeOf([&] { ScaleDocumentUndoable(scene.doc, 1.01, 1.01, 1.01); });
    if (frame)
        frame->Print("scale", n);
    const double scaleUndo = TimeOf([&] { scene.doc->Undo(); });
    if (frame)
        frame->Print("scale_undo", n);
    std::printf("scale triangles %zu seconds %.3f undo_seconds %.3f\n", n, scale, scaleUndo);

    CCMDRotateGeometry rotate;
    SetRotateAnglesPrompt([](RotateAngles& a) {
        a = {0, 0, 30};
        return true;
    });
    json_value args;
    const double turn = TimeOf([&] { rotate.Run(nullptr, scene.doc.get(), args); });
    SetRotateAnglesPrompt({});
    if (frame)
        frame->Print("rotate", n);
    const double turnUndo = TimeOf([&] { scene.doc->Undo(); });
    if (frame)
        frame->Print("rotate_undo", n);
    std::printf("rotate triangles %zu seconds %.3f undo_seconds %.3f\n", n, turn, turnUndo);

    // Arrange's OK with the part moved: what EndArrange does to the model.
    const double arrange = TimeOf([&] {
        std::vector<std::shared_ptr<bvPolygonObject>> before;
        for (const auto& object : scene.model->GetObjects())
            before.push_back(MakePolygonObject(*object));
        for (const auto& object : scene.model->GetObjects()) {
            ObjectTransform placement;
            placement.AddOffset(5, 5, 0);
            object->SetObjectTransform(placement);
            object->ApplyPlacement();
        }
        scene.model->InvalidateExtents();
        scene.model->Changed();
        scene.doc->PushUndo(bvUndoFunction::Create(L"Arrange", [model = scene.model, before] {
            auto& objects = model->GetObjectList();
            objects.clear();
            for (const auto& object : before)
                objects.push_back(MakePolygonObject(*object));
            model->InvalidateExtents();
            model->Changed();
            return true;
        }));
    });
    if (frame)
        frame->Print("arrange", n);
    const double arrangeUndo = TimeOf([&] { scene.doc->Undo(); });
    if (frame)
        frame->Print("arrange_undo", n);
    std::printf("arrange_accept triangles %zu seconds %.3f undo_seconds %.3f\n", n, arrange, arrangeUndo);
    std::fflush(stdout);
    if (frame) {
        frame->engine.SetRenderController(nullptr);
        frame->engine.SetDocumentSource([] { return nullptr; });
    }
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

    wxApp::SetInstance(new EditsBenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::printf("no display: the edits alone\n");
        for (const std::size_t n : sizes)
            MeasureEdits(n, nullptr);
        return 0;
    }
    auto* window = new wxFrame(nullptr, wxID_ANY, "bench_geometry_edits");
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    auto* canvas = new wxGLCanvas(window, attributes, wxID_ANY, wxDefaultPosition, wxSize(800, 600));
    window->SetClientSize(800, 600);
    window->Show();
    wxTheApp->Yield();
    wxGLContext context(canvas);
    canvas->SetCurrent(context);
    MemoryPreferences preferences;
    SetPrefs(&preferences);
    {
        CGLEngine engine;
        engine.Resize(800, 600);
        engine.SetIsoView();
        EditsFrame frame(engine, *canvas);
        for (const std::size_t n : sizes)
            MeasureEdits(n, &frame);
    }
    SetPrefs(nullptr);
    window->Destroy();
    wxEntryCleanup();
    return 0;
}
