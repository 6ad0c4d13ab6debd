#pragma once
// What the job-type tests share: the controller's document with a chosen model
// and a job carrying settings of its own and one operation, a recorder of the
// menu rebuilds (with the job kind each one saw) and of the job-choice dialog.

#include <memory>
#include <stdexcept>
#include <vector>

#include "Brenvik.h"
#include "MeshFixtures.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "camlib/CamSetup.h"
#include "camlib/Stock.h"
#include "camlib/bvOpFace.h"
#include "commands/MenuRebuild.h"
#include "commands/SelectJobDialog.h"

// The box every job-type test machines, and a support beside it that must not count.
inline const Point kPartLo(0, 0, 0), kPartHi(40, 30, 10);

inline std::shared_ptr<CPolygonModel2> PartWithSupport()
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(kPartLo, kPartHi)));
    model->AddObject(MakePolygonObject(kPolygonSupport, BoxMesh(Point(40, 0, 0), Point(70, 30, 1))));
    return model;
}

class JobTypeTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        CBrenvik::GetInstance().ClearQueue();
        SetMenuRebuilder([this] { rebuiltFor.push_back(job().GetKind()); });
        doc().SetGeometry(PartWithSupport());
        MakeBusyJob(false);
    }
    void TearDown() override
    {
        SetMenuRebuilder({});
        SetJobChoiceRunner({});
        CBrenvik::GetInstance().ClearQueue();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
        AppTest::TearDown();
    }

    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static CJob& job() { return *doc().GetJob(); }

    // A job of the kind with a stock larger than the part, program zero
    // elsewhere, one operation and settings of its own.
    static void MakeBusyJob(bool flip)
    {
        if (flip)
            job().MakeFlipJob();
        else
            job().Make3AxisJob();
        job().SetStock(MakeRectStock(Point(-10, -10, -5), Point(60, 50, 20)));
        job().SetProgramZero(Point(5, 5, 5));
        job().SetMaxDepth(3);
        job().AddMachineOp(std::make_shared<bvOpFace>());
        job().SetRetractHeight(7.5);
        job().SetTolerance(0.05);
        job().SetMachineWholeStock(true);
        job().SetMachineMargin(3);
        job().GetMachineBoundary().assign(1, Square(0));
        job().GetMachineExclusion().assign(2, Square(5));
    }
    static CPolyline Square(double at)
    {
        CPolyline square;
        for (const Point& p : {Point(at, at, 0), Point(at + 5, at, 0), Point(at + 5, at + 5, 0), Point(at, at + 5, 0)})
            square.Add(p);
        return square;
    }

    // Scripts the dialog's answer and counts how often it was asked.
    void Answer(JobChoice choice)
    {
        SetJobChoiceRunner([this, choice](CBrenvikDoc*) {
            ++asked;
            return choice;
        });
    }

    static std::string JobJson()
    {
        std::string text;
        job().ToJSON().Write(text);
        return text;
    }
    static std::size_t OpCount()
    {
        std::size_t count = 0;
        for (const auto& setup : job().GetSetups())
            count += setup->GetOpCount();
        return count;
    }

    std::vector<int> rebuiltFor;
    int asked = 0;
};

// A fresh job of that kind fitted to the part: the stock is the part's box,
// program zero its top corner at minimum X and Y, the depth its thickness.
inline void ExpectFreshJob(const CJob& job, bool flip)
{
    ASSERT_EQ(job.GetKind(), flip ? 1 : 0);
    const auto setups = job.GetSetups();
    ASSERT_EQ(setups.size(), flip ? 2u : 1u);
    EXPECT_EQ(setups[0]->GetDescription(), L"Top Setup");
    if (flip) {
        EXPECT_EQ(setups[1]->GetDescription(), L"Bottom Setup");
    }
    for (const auto& setup : setups) {
        EXPECT_EQ(setup->GetOpCount(), 0u);
        EXPECT_DOUBLE_EQ(setup->GetMaxDepth(), 10.0);
        const BoundingBox box = setup->GetStock()->GetBoundingBox();
        EXPECT_EQ(box.min, kPartLo);
        EXPECT_EQ(box.max, kPartHi);
    }
    EXPECT_EQ(setups[0]->GetProgramZero().GetOrigin(), Point(0, 0, 10));
    int ax = -1, ay = -1, az = -1;
    job.GetProgramZeroAnchors(ax, ay, az);
    EXPECT_EQ(std::vector<int>({ax, ay, az}), std::vector<int>({0, 0, 1}));
    if (flip) {
        // Turned over about X: the top's corner seen from below.
        const ProgramZero bottom = setups[1]->GetProgramZero();
        EXPECT_EQ(bottom.GetOrigin(), Point(0, 30, 0));
        const BoundingBox inBottom = setups[1]->GetStock()->GetBoundingBox(bottom.GetFrame());
        EXPECT_NEAR(inBottom.max.z, 0.0, 1e-9);
        EXPECT_NEAR(inBottom.min.z, -10.0, 1e-9);
    }
}

// The settings no job-type choice may touch.
inline void ExpectSettingsKept(CJob& job)
{
    EXPECT_EQ(job.GetRetractHeight(), 7.5);
    EXPECT_EQ(job.GetTolerance(), 0.05);
    EXPECT_EQ(job.GetMachineMargin(), 3.0);
    EXPECT_TRUE(job.GetMachineWholeStock());
    EXPECT_EQ(job.GetMachineBoundary().size(), 1u);
    EXPECT_EQ(job.GetMachineExclusion().size(), 2u);
}
