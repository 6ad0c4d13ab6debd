// Cancel while a job file opens: pressed early or late, the open stops, the
// document that was open stays as it was, and the progress window says that
// the work is stopping until it has stopped.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Brenvik.h"
#include "ProgressWindow.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefImage.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/Undo.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/bvOpParallelFinish.h"
#include "modal_hook.h"
#include "open_cancel_support.h"
#include "DocTestSupport.h"
#include "temp_dir.h"

namespace {

// A relief of random heights with a parallel finishing operation: a file of
// a few megabytes whose open takes a good part of a second.
std::string WriteReliefJob(const TempDir& dir)
{
    auto source = std::make_shared<CBrenvikDoc>();
    constexpr int kWidth = 1200, kHeight = 600;
    std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
    // The fixed seed gives the same heights on every run, so the time the open takes doesn't vary
    // with the data.
    std::mt19937 random(7);
    // One random byte fills all three channels of a pixel, so the picture is grey; 1200 x 600
    // pixels make 2,160,000 bytes.
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = rgb[i + 1] = rgb[i + 2] = static_cast<unsigned char>(random() & 0xff);
    auto relief = std::make_shared<bvReliefModel>();
    // EXPECT, not ASSERT, here and below: a fatal assertion returns without a value, which a
    // function returning a string can't do.
    EXPECT_TRUE(relief->SetImage(ReliefImage(kWidth, kHeight, rgb.data()), 0.5, 10.0, false, nullptr));
    source->SetGeometry(relief);
    source->GetJob()->AddMachineOp(CreateMachineOp(bvOpParallelFinish::TypeKey()));
    const std::string path = dir / "relief.bvf";
    EXPECT_TRUE(SaveJobFile(*source, ToWide(path)));
    return path;
}

class OpenJobCancelGui : public OpenCancelTest {
protected:
    TempDir dir;
};

// The file is written once and opened once per case, each time over a newly opened earlier job.
// Pointers taken before the open are compared after it, so even an equal copy put in place of the
// old model or job fails the test.
TEST_F(OpenJobCancelGui, CancelEarlyOrLateLeavesTheEarlierJob)
{
    const std::string path = WriteReliefJob(dir);
    const struct {
        const char* when;
        // The bar position from which the window presses Cancel.
        int cancelFrom;
    } cases[] = {{"at once, the bar at 0", 0}, {"past half way", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        OpenEarlierJob();
        // Holding these pointers keeps the old objects alive, so a new object can't take a freed
        // address and pass for the old one.
        const std::shared_ptr<CGeometry> model = doc().GetGeometry();
        const std::shared_ptr<CJob> job = doc().GetJob();
        const std::shared_ptr<cam_setup> setup = job->GetSetup(0);
        // A copy of the list, so an operation added, dropped or reordered in the setup shows up in
        // the later comparison.
        const std::vector<std::shared_ptr<CMachineOp>> ops = setup->GetOps();
        const std::shared_ptr<undo::bvUndo> undo = doc().GetUndoRecord(0);
        auto log = std::make_shared<CancelLog>();
        SetProgressWindowFactory([log, &c](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
            return std::make_unique<CancellingWindow>(log, c.cancelFrom);
        });
        EXPECT_FALSE(RunCommandJson("open_bvf_file", "{\"filename\": \"" + path + "\"}"));
        // A false result alone could come from an open that failed by itself; this ties it to the
        // Cancel.
        ASSERT_GE(log->cancelledAt, c.cancelFrom) << "the window pressed Cancel";
        ASSERT_FALSE(log->messages.empty());
        EXPECT_EQ(log->messages.back(), L"Stopping\u2026");
        EXPECT_FALSE(log->open);
        EXPECT_EQ(doc().GetGeometry(), model);
        EXPECT_EQ(doc().GetJob(), job);
        EXPECT_EQ(job->GetSetup(0), setup);
        EXPECT_EQ(setup->GetOps(), ops);
        // A count of one rules out an added record, and the pointer below rules out a replaced
        // one.
        ASSERT_EQ(doc().GetUndoCount(), 1u);
        EXPECT_EQ(doc().GetUndoRecord(0), undo);
        EXPECT_FALSE(doc().HasUnsavedChanges());
        EXPECT_TRUE(platform().shown.empty()) << "a cancel is no failure";
        // The next case runs this same command again.
        EXPECT_FALSE(FindCommand("open_bvf_file")->IsRunning());
    }
}

}  // namespace
