/*
 * Counts what a document reports and builds the boxes, points and anchor lists the tests compare.
 * The counts start at zero and only grow, and the free functions are inline so that several test
 * sources can include them.
 */
#pragma once
// Shared pieces of the document, job and job file tests: a watcher that
// counts every event, a quiet progress bar, and small models.

#include <memory>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "camlib/Stock.h"

#include "MeshFixtures.h"
#include "../../bv/tests/quiet_progress_bar.h"

#include <gtest/gtest.h>

struct EventCounter : CEventWatcher {
    int files = 0;
    int geometry = 0;
    int undo = 0;
    // Doubles as the count of stock changes, a null stock included, and keeps each stock alive as
    // long as the counter.
    std::vector<std::shared_ptr<CStock>> stocks;
    // Not owned: an entry may be followed only while its document lives.
    std::vector<CBrenvikDoc*> undoDocs;

    void OnFileLoaded() override { ++files; }
    void OnGeometryChanged() override { ++geometry; }
    void OnStockChanged(std::shared_ptr<CStock> s) override { stocks.push_back(s); }
    void OnUndoChanged(CBrenvikDoc* d) override
    {
        ++undo;
        undoDocs.push_back(d);
    }
    int Total() const { return files + geometry + undo + static_cast<int>(stocks.size()); }
};

// A box-shaped part, optionally with a support body sticking out beside it.
inline std::shared_ptr<CPolygonModel2> BoxModel(const Point& lo, const Point& hi, bool withSupport = false)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(lo, hi)));
    // The support starts at the part's high x face: beside a part from 0 to 10 on each axis it
    // spans x 10 to 40 and z 0 to 1.
    if (withSupport)
        model->AddObject(MakePolygonObject(kPolygonSupport, BoxMesh(Point(hi.x, lo.y, lo.z),
                                                                     Point(hi.x + 30, hi.y, lo.z + 1))));
    return model;
}

inline BoundingBox BoxOf(const std::shared_ptr<CStock>& stock)
{
    // No stock gives a default box, so the caller needs no null check.
    return stock ? stock->GetBoundingBox() : BoundingBox();
}

inline void ExpectPoint(const Point& got, const Point& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

inline std::vector<int> Anchors(const CJob& job)
{
    int x, y, z;
    job.GetProgramZeroAnchors(x, y, z);
    return {x, y, z};
}
