#pragma once
// The controller's document holding small parts for the commands that place
// the part (orient, rotate, arrange), restored afterwards; and the checks
// those tests share: closed meshes, exact copies, where a marked side went.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "Brenvik.h"
#include "DisplayPreferences.h"
#include "MeshFixtures.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "camlib/Stock.h"

// Every edge of the mesh, with corners welded only where their coordinates are
// bit for bit equal, is shared by exactly two triangles.
inline bool IsClosedMesh(const bvPolygonObject& object)
{
    using Key = std::tuple<float, float, float>;
    std::map<Key, int> ids;
    std::map<std::pair<int, int>, int> edges;
    const auto id = [&ids](const Pointf& p) {
        const auto [it, fresh] = ids.emplace(Key(p.x, p.y, p.z), static_cast<int>(ids.size()));
        return it->second;
    };
    for (const CFace2& f : object.Triangles()) {
        const int v[3] = {id(f.v[0]), id(f.v[1]), id(f.v[2])};
        for (int i = 0; i < 3; ++i) {
            const int a = v[i], b = v[(i + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    for (const auto& [edge, count] : edges)
        if (count != 2)
            return false;
    return !edges.empty();
}

inline bool SameTriangles(const bvPolygonObject& a, const bvPolygonObject& b)
{
    const auto& ta = a.Triangles();
    const auto& tb = b.Triangles();
    return ta.size() == tb.size() && std::memcmp(ta.data(), tb.data(), ta.size() * sizeof(CFace2)) == 0;
}

// The largest distance between corresponding corners of two models of the same shape.
inline double LargestCornerDistance(const CPolygonModel2& a, const CPolygonModel2& b)
{
    double worst = a.GetObjectCount() == b.GetObjectCount() ? 0.0 : 1e30;
    for (int i = 0; i < a.GetObjectCount() && i < b.GetObjectCount(); ++i) {
        const auto& ta = a.GetObject(i)->Triangles();
        const auto& tb = b.GetObject(i)->Triangles();
        if (ta.size() != tb.size())
            return 1e30;
        for (std::size_t t = 0; t < ta.size(); ++t)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, Point(ta[t].v[k]).Distance(Point(tb[t].v[k])));
    }
    return worst;
}

// A polygon model of the given objects, each of kind 0.
inline std::shared_ptr<CPolygonModel2> ModelOf(const std::vector<std::vector<CFace2>>& objects)
{
    auto model = std::make_shared<CPolygonModel2>();
    for (const auto& faces : objects)
        model->AddObject(MakePolygonObject(0, faces));
    return model;
}

class PlacePartDoc : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        doc = CBrenvik::GetInstance().GetDoc();
        savedGeometry = doc->GetGeometry();
        savedJob = doc->GetJob();
        doc->SetJob(std::make_shared<CJob>());
        doc->ClearUndo();
        SetDisplayMM(true);
    }
    void TearDown() override
    {
        doc->SetGeometry(savedGeometry);
        doc->SetJob(savedJob);
        doc->ClearUndo();
        AppTest::TearDown();
    }

    // A model of the given objects (kind 0) and a stock exactly around them.
    std::shared_ptr<CPolygonModel2> Load(const std::vector<std::vector<CFace2>>& objects)
    {
        auto model = ModelOf(objects);
        doc->SetGeometry(model);
        if (!model->IsEmpty())
            doc->GetJob()->SetStock(std::make_shared<CRectStock>(model->GetBoundingBox(true)));
        return model;
    }
    // A box with a small bump in the middle of the side whose outward normal is given.
    std::shared_ptr<CPolygonModel2> LoadBoxWithBump(const Point& size, const Point& side)
    {
        const Point half = size / 2.0;
        const Point centre = half;
        const Point at(centre.x + side.x * half.x, centre.y + side.y * half.y, centre.z + side.z * half.z);
        const Point bumpCentre = at + side * 2.0;
        return Load({BoxMesh(Point(0, 0, 0), size),
                     BoxMesh(bumpCentre - Point(2, 2, 2), bumpCentre + Point(2, 2, 2))});
    }
    std::shared_ptr<CPolygonModel2> Model() const
    {
        return std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    }
    // The bump stands on the top: its centre is above everything of the main box.
    static bool BumpIsOnTop(const CPolygonModel2& model)
    {
        const BoundingBox body = model.GetObject(0)->GetBounds();
        const BoundingBox bump = model.GetObject(1)->GetBounds();
        return bump.GetCenter().z > body.GetMax().z;
    }

    CBrenvikDoc* doc = nullptr;
    std::shared_ptr<CGeometry> savedGeometry;
    std::shared_ptr<CJob> savedJob;
};

// A job whose setups were all taken away: it has no stock while hidden.
class JobWithoutStock : public CJob {
public:
    std::shared_ptr<CStock> GetStock() const override { return hidden ? nullptr : CJob::GetStock(); }
    bool hidden = true;
};
