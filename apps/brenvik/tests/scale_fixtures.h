/*
 * Builds a known job around a small mesh and compares snapshots of it. SetUp gives the program a
 * roomy machine and a box model, and LoadFaces rebuilds the stock, regions, operation and program
 * zero around whichever mesh is loaded. A test takes a JobPicture, runs a scaling command, takes a
 * second and hands both to ExpectScaled; after the undo, ExpectSame compares a third with the
 * first. The pictures hold values read at that moment, so the first must be taken before the
 * command runs.
 */
#pragma once
// A document for the scaling commands: a box model with a stock, one region of
// each list, an operation that was calculated, program zero on explicit
// anchors and a maximum depth of its own, so that a scale and its undo show in
// every part of the job; and the machine the fit is checked against.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Brenvik.h"
#include "MeshFixtures.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/PolygonObject.h"
#include "bv/Polyline.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFinish.h"
#include "modal_hook.h"
#include "operation_command_support.h"

// Everything a scale changes and its undo must give back.
struct JobPicture {
    BoundingBox model;
    BoundingBox stockBox;
    std::vector<CPolyline> boundary, exclusion;
    Point zero;
    // The anchors stay at -1 until Picture reads the job's own.
    int anchorX = -1, anchorY = -1, anchorZ = -1;
    double maxDepth = 0;
    std::size_t undoCount = 0;
};

class ScaleFixture : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        ModalRecorder::Get().Reset();
        // The base fixture is set up first and torn down last, so the document, the job and the
        // machine list are used only while its setup stands.
        CBrenvik::GetInstance().DeleteMachine("");  // the list of an earlier test's home is forgotten
        UseMachineWithTravel(5000, 5000, 5000);
        LoadModel(Point(5, 10, -10), Point(45, 40, 0));
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        CBrenvik::GetInstance().DeleteMachine("");
        OperationCommandTest::TearDown();
    }

    // Adds a machine and makes it the current one by its uuid, so a test can call this again after
    // SetUp to have the fit checked against another travel.
    static void UseMachineWithTravel(double x, double y, double z)
    {
        MachineDefinition machine;
        machine.x = x;
        machine.y = y;
        machine.z = z;
        CBrenvik::GetInstance().AddMachine(machine);
        CBrenvik::GetInstance().SetCurrentMachine(machine.uuid);
    }

    // Replaces the loaded model and resets the job with it, so pictures taken before this call no
    // longer compare.
    void LoadModel(const Point& lo, const Point& hi) { LoadFaces(BoxMesh(lo, hi)); }
    void LoadFlatModel() { LoadFaces(RectangleMesh(0, 0, 50, 50, 0)); }
    // Adds to the loaded model only: the stock and the regions are not refitted here and keep the
    // box LoadFaces measured.
    void AddSupport(const Point& lo, const Point& hi)
    {
        auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc().GetGeometry());
        ASSERT_TRUE(model);
        model->AddObject(MakePolygonObject(kPolygonSupport, BoxMesh(lo, hi)));
    }

    static JobPicture Picture()
    {
        JobPicture p;
        p.model = doc().GetGeometry()->GetBoundingBox(false);
        // Without a stock, stockBox keeps its default value.
        if (const auto stock = job().GetStock())
            p.stockBox = stock->GetBoundingBox();
        p.boundary = job().GetMachineBoundary();
        p.exclusion = job().GetMachineExclusion();
        p.zero = job().GetProgramZero();
        job().GetProgramZeroAnchors(p.anchorX, p.anchorY, p.anchorZ);
        p.maxDepth = job().GetMaxDepth();
        p.undoCount = doc().GetUndoCount();
        return p;
    }

    // Models keep their vertices in single precision.
    static void ExpectNear(const Point& a, const Point& b)
    {
        // The tolerance is relative above 1 and absolute below it: 4.5e-6 for a wanted 45, 1e-7
        // for 0.5. Rounding to single precision is off by up to about 6e-8 of the value, which
        // fits within it.
        for (auto [got, want] : {std::pair{a.x, b.x}, std::pair{a.y, b.y}, std::pair{a.z, b.z}})
            EXPECT_NEAR(got, want, 1e-7 * std::max(1.0, std::abs(want)));
    }
    static Point Times(const Point& p, double sx, double sy, double sz) { return Point(p.x * sx, p.y * sy, p.z * sz); }
    static void ExpectOutlinesScaled(const std::vector<CPolyline>& before, const std::vector<CPolyline>& after,
                                     double sx, double sy, double sz)
    {
        // The sizes are asserted before anything is indexed; a mismatch ends this function only,
        // and the caller goes on to its other checks. Points are paired by position, so a
        // reordered outline fails.
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(before[i].Size(), after[i].Size());
            for (int k = 0; k < before[i].Size(); ++k)
                ExpectNear(after[i].At(k), Times(before[i].At(k), sx, sy, sz));
        }
    }

    // Scaled about the origin; the stock refitted to the model with the
    // margins it had, and program zero placed on it by the anchors it had.
    static void ExpectScaled(const JobPicture& before, const JobPicture& after, double sx, double sy, double sz)
    {
        // Min is compared with scaled min, so the factors must be positive: a negative one would
        // swap the ends of the box.
        ExpectNear(after.model.min, Times(before.model.min, sx, sy, sz));
        ExpectNear(after.model.max, Times(before.model.max, sx, sy, sz));
        // The margins are compared unscaled: a stock reaching 2 past the model must still reach 2
        // past it after doubling.
        ExpectNear(after.stockBox.min - after.model.min, before.stockBox.min - before.model.min);
        ExpectNear(after.stockBox.max - after.model.max, before.stockBox.max - before.model.max);
        ExpectOutlinesScaled(before.boundary, after.boundary, sx, sy, sz);
        ExpectOutlinesScaled(before.exclusion, after.exclusion, sx, sy, sz);
        EXPECT_EQ(after.anchorX, before.anchorX);
        EXPECT_EQ(after.anchorY, before.anchorY);
        EXPECT_EQ(after.anchorZ, before.anchorZ);
        // The place an anchor names on one axis; any value but max or middle counts as min. On a
        // stock from 10 to 90, middle gives 50.
        const auto at = [](int anchor, double lo, double hi) {
            return anchor == CJob::kAnchorMax ? hi : anchor == CJob::kAnchorMiddle ? (lo + hi) / 2 : lo;
        };
        ExpectNear(after.zero, Point(at(after.anchorX, after.stockBox.min.x, after.stockBox.max.x),
                                     at(after.anchorY, after.stockBox.min.y, after.stockBox.max.y),
                                     at(after.anchorZ, after.stockBox.min.z, after.stockBox.max.z)));
    }

    // Exactly as before, but for the model, which is scaled back.
    static void ExpectSame(const JobPicture& now, const JobPicture& before)
    {
        ExpectNear(now.model.min, before.model.min);
        ExpectNear(now.model.max, before.model.max);
        EXPECT_EQ(now.stockBox.min.x, before.stockBox.min.x);
        EXPECT_EQ(now.stockBox.min.y, before.stockBox.min.y);
        EXPECT_EQ(now.stockBox.min.z, before.stockBox.min.z);
        EXPECT_EQ(now.stockBox.max.x, before.stockBox.max.x);
        EXPECT_EQ(now.stockBox.max.y, before.stockBox.max.y);
        EXPECT_EQ(now.stockBox.max.z, before.stockBox.max.z);
        // Factors of 1 make this a plain comparison, within ExpectNear's tolerance.
        ExpectOutlinesScaled(before.boundary, now.boundary, 1, 1, 1);
        ExpectOutlinesScaled(before.exclusion, now.exclusion, 1, 1, 1);
        EXPECT_EQ(now.zero.x, before.zero.x);
        EXPECT_EQ(now.zero.y, before.zero.y);
        EXPECT_EQ(now.zero.z, before.zero.z);
        EXPECT_EQ(now.anchorX, before.anchorX);
        EXPECT_EQ(now.anchorY, before.anchorY);
        EXPECT_EQ(now.anchorZ, before.anchorZ);
        EXPECT_EQ(now.maxDepth, before.maxDepth);
        // Holds only if the undo takes the command's own step off the count again.
        EXPECT_EQ(now.undoCount, before.undoCount);
    }

private:
    void LoadFaces(std::vector<CFace2> faces)
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(kPolygonPart, std::move(faces)));
        doc().SetGeometry(model);
        // Cleared once the new model is set, so no undo step of an earlier model is left to the
        // test.
        doc().ClearUndo();
        job().ClearMachineOps();
        job().Make3AxisJob();
        // The stock must exist before the next lines, which call FromBox on it to get one fitted
        // to the model.
        job().EnsureSetupAndStock();
        const BoundingBox box = model->GetBoundingBox(false);
        job().SetStock(job().GetStock()->FromBox(box));
        CPolyline region;
        region.Add(box.min.x, box.min.y, 0);
        region.Add(box.max.x, box.min.y, 0);
        region.Add(box.max.x, box.max.y, 0);
        // Back to the first point, which closes a triangle over half the box: (5, 10), (45, 10),
        // (45, 40) for the model of SetUp.
        region.Add(box.min.x, box.min.y, 0);
        job().GetMachineBoundary() = {region};
        CPolyline hole;
        hole.Add(box.min.x + 1, box.min.y + 1, 0);
        hole.Add(box.min.x + 2, box.min.y + 1, 0);
        hole.Add(box.min.x + 2, box.min.y + 2, 0);
        job().GetMachineExclusion() = {hole};
        auto op = std::make_shared<bvOpFinish>();
        job().AddMachineOp(op);
        // JobPicture does not record this state, so a test that cares about it asks the operation
        // itself.
        op->MarkCalculated();
        // Z is anchored differently from X and Y. On a stock of 5 to 45, 10 to 40 and -10 to 0
        // these anchors mean (25, 25, -10).
        job().SetProgramZeroAnchors(CJob::kAnchorMiddle, CJob::kAnchorMiddle, CJob::kAnchorMin);
        job().SetMaxDepth(3.25);
    }
};
