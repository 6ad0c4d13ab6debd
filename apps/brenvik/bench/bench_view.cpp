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
// Usage: bench_view [TRIANGLES...] (default 1000000 5000000). Needs a display;
// under xvfb-run with Mesa's software OpenGL the times are relative only.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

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

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {1000000, 5000000};

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench_view");
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    auto* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(800, 600));
    frame->SetClientSize(800, 600);
    frame->Show();
    wxTheApp->Yield();
    wxGLContext context(canvas);
    canvas->SetCurrent(context);

    {
        CGLEngine engine;
        engine.SetDocumentSource([] { return nullptr; });
        engine.Resize(800, 600);
        engine.SetIsoView();
        for (int i = 0; i < 240; ++i)
            engine.Zoom(1);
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
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
