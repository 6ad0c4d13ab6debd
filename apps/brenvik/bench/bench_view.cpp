// Figures for the view's buffered display objects, printed one line each:
//   mesh triangles N build_s S first_draw_s S peak_mb N
//   frame triangles N segments N frame_s S (mean of several frames)
//   stretch triangles N first|later draw_s S finish_swap_s S
//     one frame drawn in one go, split: the draw calls (the first frame's
//     copy the vertices into buffer objects too), glFinish and the swap
//   sliced triangles N first|later slices N longest_s S total_s S
//     the same frame drawn as the view draws a large model, a slice at a
//     time (glFlush after each, glFinish and the swap after the last): the
//     longest the GUI thread is held at once, and the sum
//   changed polygon|relief triangles N first_slice_s S longest_later_s S
//     slices N total_s S
//     the frame after a model in the document, drawn once already, was
//     scaled in place, drawn through the view's own controller as the canvas
//     draws it: the first slice (bringing the model's display objects up to
//     the document) and the longest of the rest
// Usage: bench_view [--changed] [TRIANGLES...] (default 1000000 5000000);
// --changed gives only the changed lines. Needs a display; under xvfb-run
// with Mesa's software OpenGL the times are relative only.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/glcanvas.h>

#include "BenchGLWindow.h"
#include "Preferences.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "view/GLColor.h"
#include "view/GLEngine.h"
#include "view/RenderController.h"
#include "view/Scene2.h"

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A wavy terrain of about n triangles over 100 x 100 mm.
std::vector<CFace2> Terrain(std::size_t n)
{
    const auto side = static_cast<std::size_t>(std::sqrt(n / 2.0)) + 1;
    std::vector<CFace2> faces;
    faces.reserve(2 * side * side);
    const double step = 100.0 / side;
    auto at = [&](std::size_t i, std::size_t j) {
        const double x = i * step - 50.0, y = j * step - 50.0;
        return Point(x, y, 2.0 * std::sin(x * 0.2) * std::cos(y * 0.2));
    };
    for (std::size_t i = 0; i < side && faces.size() < n; ++i)
        for (std::size_t j = 0; j < side && faces.size() < n; ++j) {
            const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            faces.emplace_back(a, b, c, Point(0, 0, 1));
            faces.emplace_back(a, c, d, Point(0, 0, 1));
        }
    return faces;
}

// A zigzag toolpath of n segments in one polyline.
CPolylinef Toolpath(std::size_t n)
{
    CPolylinef path;
    path.points.reserve(n + 1);
    const std::size_t rows = 1000;
    const std::size_t perRow = n / rows + 1;
    for (std::size_t k = 0; k <= n; ++k) {
        const std::size_t row = k / perRow, col = k % perRow;
        const double t = static_cast<double>(col) / perRow * 100.0 - 50.0;
        const double x = row % 2 == 0 ? t : -t;
        path.Add(Point(x, row * 0.1 - 50.0, 3.0));
    }
    return path;
}

// A relief of about n triangles: a picture of grey waves.
std::shared_ptr<bvReliefModel> WavyRelief(std::size_t n)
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
    return relief;
}

// Strips of 1000 segments side by side, n segments in all: a toolpath as
// the operations make it.
std::vector<CPolylinef> ToolpathStrips(std::size_t n)
{
    std::vector<CPolylinef> strips;
    for (std::size_t done = 0, row = 0; done < n; ++row) {
        const std::size_t segments = std::min<std::size_t>(1000, n - done);
        CPolylinef strip;
        strip.points.reserve(segments + 1);
        for (std::size_t k = 0; k <= segments; ++k)
            strip.Add(Point(k * 0.1 - 50.0, row * 0.01 - 50.0, 3.0 + 0.5 * std::sin(k * 0.05)));
        strips.push_back(std::move(strip));
        done += segments;
    }
    return strips;
}

// A table's frame drawn as the view draws it, a slice at a time with events
// between: the longest the GUI thread is held at once, and the sum.
void SlicedFrame(CGLEngine& engine, wxGLCanvas& canvas, scene2::object_table& table, int& slices, double& longest,
                 double& total)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine.Draw();
    scene2::frame_cursor cursor;
    longest = total = 0.0;
    slices = 0;
    for (bool whole = false; !whole;) {
        const auto start = std::chrono::steady_clock::now();
        whole = table.DrawSlice(engine, cursor, CRenderStandard::kSliceTriangles);
        if (whole) {
            glFinish();
            canvas.SwapBuffers();
        } else {
            glFlush();
        }
        const double held = Seconds(start);
        longest = std::max(longest, held);
        total += held;
        ++slices;
        wxTheApp->Yield();
    }
}

// The frame after the geometry, drawn once, is scaled in place, as the view
// draws it: slices through the standard controller, events between.
void ChangedModelFrame(CGLEngine& engine, wxGLCanvas& canvas, const char* kind, std::size_t n,
                       const std::shared_ptr<CGeometry>& geometry)
{
    CBrenvikDoc doc;
    doc.SetGeometry(geometry);
    engine.SetDocumentSource([&doc] { return &doc; });
    auto controller = std::make_shared<CRenderStandard>();
    engine.SetRenderController(controller);
    const auto frame = [&](double& first, double& longest, double& total, int& slices) {
        first = longest = total = 0.0;
        slices = 0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (bool begun = false; !begun || !engine.FrameWhole();) {
            const auto start = std::chrono::steady_clock::now();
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
            const double held = Seconds(start);
            (begun ? longest : first) = std::max(begun ? longest : first, held);
            begun = true;
            total += held;
            ++slices;
            wxTheApp->Yield();
        }
    };
    double first = 0, longest = 0, total = 0;
    int slices = 0;
    frame(first, longest, total, slices);
    geometry->Scale(1.01, 1.01, 1.01);
    frame(first, longest, total, slices);
    std::printf("changed %s triangles %zu first_slice_s %.3f longest_later_s %.3f slices %d total_s %.3f\n", kind, n,
                first, longest, slices, total);
    std::fflush(stdout);
    doc.SetGeometry(nullptr);
    frame(first, longest, total, slices);
    engine.SetRenderController(nullptr);
    engine.SetDocumentSource([] { return nullptr; });
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> sizes;
    bool onlyChanged = false, onlyToolpath = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--changed")
            onlyChanged = true;
        else if (std::string(argv[i]) == "--toolpath")
            onlyToolpath = true;
        else
            sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {1000000, 5000000};

    BenchGLWindow window;
    if (!window.Open(new BenchApp, argv, "bench_view"))
        return 1;
    wxGLCanvas* canvas = &window.Canvas();

    MemoryPreferences preferences;
    SetPrefs(&preferences);
    {
        CGLEngine engine;
        engine.SetDocumentSource([] { return nullptr; });
        engine.Resize(800, 600);
        engine.SetIsoView();
        for (int i = 0; i < 240; ++i)
            engine.Zoom(1);
        for (const std::size_t n : sizes) {
            if (onlyChanged)
                break;
            for (const char* shape : {"one", "strips"}) {
                scene2::object_table table;
                if (std::string(shape) == "one")
                    table.AddPolyline(Toolpath(n), GLColor::Blue);
                else
                    table.AddPolylines(ToolpathStrips(n), GLColor::Blue);
                for (const char* which : {"first", "later"}) {
                    int slices = 0;
                    double longest = 0.0, total = 0.0;
                    SlicedFrame(engine, *canvas, table, slices, longest, total);
                    std::printf("toolpath %s segments %zu %s slices %d longest_s %.3f total_s %.3f\n", shape, n,
                                which, slices, longest, total);
                    std::fflush(stdout);
                    engine.Rotate(3, 0);
                }
            }
        }
        if (onlyToolpath)
            sizes.clear();
        for (const std::size_t n : sizes) {
            auto model = std::make_shared<CPolygonModel2>();
            model->AddObject(std::make_shared<bvPolygonObject>(kPolygonPart, Terrain(n)));
            ChangedModelFrame(engine, *canvas, "polygon", n, model);
            ChangedModelFrame(engine, *canvas, "relief", n, WavyRelief(n));
        }
        if (onlyChanged)
            sizes.clear();
        auto frameOnce = [&](scene2::object_table& table) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            engine.Draw();
            table.Draw(engine);
            glFinish();
            canvas->SwapBuffers();
        };

        for (const std::size_t n : sizes) {
            scene2::object_table table;
            auto start = std::chrono::steady_clock::now();
            {
                const std::vector<CFace2> faces = Terrain(n);
                table.AddMesh(faces, GLColor::Gold);
            }
            const double build = Seconds(start);
            start = std::chrono::steady_clock::now();
            frameOnce(table);
            const double firstDraw = Seconds(start);
            std::printf("mesh triangles %zu build_s %.3f first_draw_s %.3f peak_mb %.0f\n", n, build, firstDraw,
                        PeakMegabytes());
            std::fflush(stdout);
        }

        for (const std::size_t n : sizes) {
            scene2::object_table table;
            table.AddMesh(Terrain(n), GLColor::Gold);
            for (const char* which : {"first", "later"}) {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                engine.Draw();
                auto start = std::chrono::steady_clock::now();
                table.Draw(engine);
                const double calls = Seconds(start);
                start = std::chrono::steady_clock::now();
                glFinish();
                canvas->SwapBuffers();
                glFinish();
                const double finish = Seconds(start);
                std::printf("stretch triangles %zu %s draw_s %.3f finish_swap_s %.3f\n", n, which, calls, finish);
                std::fflush(stdout);
                engine.Rotate(3, 0);
            }
        }

        for (const std::size_t n : sizes) {
            scene2::object_table table;
            table.AddMesh(Terrain(n), GLColor::Gold);
            for (const char* which : {"first", "later"}) {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                engine.Draw();
                scene2::frame_cursor cursor;
                double longest = 0.0, total = 0.0;
                int slices = 0;
                for (bool whole = false; !whole;) {
                    const auto start = std::chrono::steady_clock::now();
                    whole = table.DrawSlice(engine, cursor, CRenderStandard::kSliceTriangles);
                    if (whole) {
                        glFinish();
                        canvas->SwapBuffers();
                    } else {
                        glFlush();
                    }
                    const double held = Seconds(start);
                    longest = std::max(longest, held);
                    total += held;
                    ++slices;
                    wxTheApp->Yield();
                }
                std::printf("sliced triangles %zu %s slices %d longest_s %.3f total_s %.3f\n", n, which, slices,
                            longest, total);
                std::fflush(stdout);
                engine.Rotate(3, 0);
            }
        }

        if (!onlyChanged && !onlyToolpath) {
            scene2::object_table table;
            table.AddMesh(Terrain(1000000), GLColor::Gold);
            table.AddPolyline(Toolpath(1000000), GLColor::Blue);
            frameOnce(table);
            const int frames = 5;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; ++i) {
                engine.Rotate(3, 0);
                frameOnce(table);
            }
            std::printf("frame triangles 1000000 segments 1000000 frame_s %.3f\n", Seconds(start) / frames);
        }
    }
    SetPrefs(nullptr);
    window.Close();
    return 0;
}
