// The cost of one hover over many model edges: every point of every pickable
// path is projected per mouse event, as the picker does.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bv/Polyline.h"
#include "view/GLEngine.h"
#include "view/GLLayer.h"
#include "view/Pickable.h"

namespace {

class SilentLayer : public bvGL::GLLayer {
public:
    void Enable(GLenum) override {}
    void Disable(GLenum) override {}
    void DepthFunc(GLenum) override {}
    void DepthMask(bool) override {}
    void LightModelTwoSide() override {}
    void Viewport(int, int) override {}
    void LoadOrtho(double, double, double) override {}
    void LoadModelView(const float*) override {}
    void InitLights() override {}
    void PlaceLight() override {}
};

// Tests its paths in order, as the picker tests its candidates: projecting
// every point per event, or testing points projected once for the view.
class PathsPickable : public Pickable {
public:
    PathsPickable(std::vector<CPolylinef> p, CGLEngine& engine, bool cached) : paths(std::move(p)), cached(cached)
    {
        for (const CPolylinef& path : paths) {
            CPolyline w;
            for (const Pointf& q : path.points) {
                const Pointf v = engine.Project(q);
                w.points.emplace_back(v.x, v.y, 0.0);
            }
            projected.push_back(std::move(w));
        }
    }
    bool OnPick() override { return OnHover(); }
    bool OnHover() override
    {
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (cached ? IsNearProjected(projected[i], 1.0) : IsNear(paths[i], 1.0))
                return true;
        return false;
    }
    std::vector<CPolylinef> paths;
    std::vector<CPolyline> projected;
    bool cached;
};

void MeasureHover(int edges, bool cached)
{
    SilentLayer layer;
    CGLEngine engine;
    engine.SetGLLayer(layer);
    engine.SetDocumentSource([] { return nullptr; });
    engine.Resize(1200, 800);
    std::vector<CPolylinef> paths(static_cast<std::size_t>(edges));
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (int k = 0; k < 100; ++k)
            paths[i].points.emplace_back(static_cast<float>(k * 0.1), static_cast<float>(i * 0.01), 0.0f);
    PathsPickable pickable(std::move(paths), engine, cached);
    // A point away from every path: the whole list is tested.
    const int rounds = 20;
    bool near = false;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        near = Pickable::HoverAll(&engine, 5.0, 5.0) || near;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
    std::printf("hover edges %d points_per_edge 100 %s ms_per_event %.3f near %d\n", edges,
                cached ? "projected_once" : "projected_per_event", ms, near ? 1 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000};
    for (const int n : counts)
        if (n > 0) {
            MeasureHover(n, false);
            MeasureHover(n, true);
        }
    return 0;
}
