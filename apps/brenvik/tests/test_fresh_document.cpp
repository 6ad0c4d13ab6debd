// Every test of the program meets the document a fresh start makes, whatever
// the test before it left in the controller's: these two, run in order in one
// process, are the first leaving a job's settings and the second looking.

#include <gtest/gtest.h>

#include "Brenvik.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "camlib/Stock.h"

namespace {

TEST(FreshDocument, ATestLeavesAnAbsurdRetractHeightAndAStockOfItsOwn)
{
    CJob& job = *CBrenvik::GetInstance().GetDoc()->GetJob();
    job.SetRetractHeight(1e308);
    job.SetStock(MakeRectStock(Point(-500, -400, -3), Point(700, 600, 300)));
}

TEST(FreshDocument, TheNextMeetsTheJobAFreshStartMakes)
{
    const CBrenvikDoc fresh;
    const CJob& job = *CBrenvik::GetInstance().GetDoc()->GetJob();
    EXPECT_EQ(job.GetRetractHeight(), fresh.GetJob()->GetRetractHeight());
    EXPECT_EQ(job.GetStock()->GetBoundingBox(), fresh.GetJob()->GetStock()->GetBoundingBox());
}

}  // namespace
