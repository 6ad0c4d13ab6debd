#pragma once
// The controller's document with a small model and stock for the developer
// commands, restored afterwards.

#include <memory>
#include <vector>

#include "Brenvik.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "camlib/Stock.h"
#include "view/SceneShapes.h"

class DeveloperCommandDoc : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        doc = CBrenvik::GetInstance().GetDoc();
        savedGeometry = doc->GetGeometry();
        savedStock = doc->GetJob()->GetStock();
    }
    void TearDown() override
    {
        doc->SetGeometry(savedGeometry);
        doc->GetJob()->SetStock(savedStock);
        AppTest::TearDown();
    }

    // A model of the given triangles (kind 0, imported) in a stock box.
    void Load(std::vector<CFace2> faces, const Point& stockLo, const Point& stockHi)
    {
        auto model = std::make_shared<CPolygonModel2>();
        if (!faces.empty())
            model->AddObject(MakePolygonObject(0, std::move(faces)));
        doc->SetGeometry(model);
        BoundingBox box;
        box.Extend(stockLo);
        box.Extend(stockHi);
        doc->GetJob()->SetStock(std::make_shared<CRectStock>(box));
    }

    // A 2 mm cube standing in the middle of a 6 x 6 x 3 mm stock: its walls bend the fibres.
    void LoadCubeInStock()
    {
        std::vector<CFace2> faces;
        AddCube(Point(3, 3, 1), 2.0, faces);
        Load(faces, Point(0, 0, 0), Point(6, 6, 3));
    }

    CBrenvikDoc* doc = nullptr;
    std::shared_ptr<CGeometry> savedGeometry;
    std::shared_ptr<CStock> savedStock;
};
