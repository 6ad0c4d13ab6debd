// Cancel pressed in the real "Calculate Setup" window while parallel finishing
// refines a relief: the calculation stops, the operation stays to be
// calculated, and the window answers until it goes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include <gtk/gtk.h>

#include "MeshFixtures.h"
#include "PopupProgressBar.h"
#include "ProgressWindow.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "brenvik/DocEdits.h"
#include "brenvik/ReliefImage.h"
#include "brenvik/ReliefModel.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"
#include "commands/CMDInspectToolpath.h"
#include "commands/PolledWorker.h"
#include "dialog_driver.h"
#include "inspect_test_support.h"
#include "operation_command_support.h"

namespace {

using Clock = std::chrono::steady_clock;

wxGenericProgressDialog* OpenProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window))
            if (!window->IsBeingDeleted() && dialog->IsShown())
                return dialog;
    return nullptr;
}

// Hills with fine ripples, as a sign's relief: the cutter bends at every cell.
std::shared_ptr<bvReliefModel> Relief(int columns, int rows, double cell)
{
    auto relief = std::make_shared<bvReliefModel>();
    if (!relief->SetImage(ReliefImage(columns, rows), cell, 10.0, false, nullptr))
        return nullptr;
    std::shared_ptr<ReliefGrid> grid = relief->CopyGrid();
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double x = i * cell, y = j * cell;
            const double h = 0.4 + 0.2 * std::sin(x / 31.0) * std::cos(y / 23.0) + 0.02 * std::sin(x / 1.9) +
                             0.01 * std::sin((x - y) / 0.9);
            grid->SetData(i, j, static_cast<ReliefPoint>(10.0 * h));
        }
    return relief->ReplaceGrid(grid) ? relief : nullptr;
}

// What the display saw around the press.
struct PressLog {
    // Whether this poll presses Cancel (the first poll that answers true).
    std::function<bool(const PressLog&)> ready = [](const PressLog& log) {
        return log.message == L"Refining Toolpaths";
    };
    std::atomic<bool> pressed{false};
    Clock::time_point pressedAt;
    std::atomic<int> updatesAfterPress{0};
    std::wstring message;
};

class FinishCancelGui : public OperationCommandTest {
protected:
    void TearDown() override
    {
        CCMDInspectToolpath::SetServices(nullptr);
        PumpUntilIdleAndDeleted();
        OperationCommandTest::TearDown();
    }

    // Runs the inspection behind the real display, which presses its own
    // Cancel button at the first poll the log is ready for; the margin
    // question is answered No. Returns when the window has gone.
    static bool InspectPressingCancel(PressLog& log)
    {
        InspectServices services;
        services.makeProgress = [&log](std::wstring title) -> std::shared_ptr<bvProgressBar> {
            return std::make_shared<PressingBar>(
                CPopupProgressBar::Create(title),
                [&log] {
                    if (log.pressed) {
                        ++log.updatesAfterPress;
                        return;
                    }
                    wxGenericProgressDialog* dialog = log.ready(log) ? OpenProgressDialog() : nullptr;
                    if (!dialog)
                        return;
                    PressButton(dialog, wxID_CANCEL);
                    log.pressed = true;
                    log.pressedAt = Clock::now();
                },
                [&log](const std::wstring& message) { log.message = message; });
        };
        CCMDInspectToolpath::SetServices(&services);
        DialogDriver answerNo([](wxDialog* dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            if (!box)
                return CloseDialog(dialog);
            gtk_dialog_response(GTK_DIALOG(box->m_widget), GTK_RESPONSE_NO);
        });
        const bool ran = RunCommandJson("InspectToolpath");
        CCMDInspectToolpath::SetServices(nullptr);
        return ran;
    }
};

TEST_F(FinishCancelGui, CancelWhileRefiningStopsTheCalculation)
{
    // 300 x 150 mm at 0.5 mm a cell, a 1/16" ball at a step-over of 0.15:
    // refining runs for many seconds, longer than any test waits for it.
    const std::shared_ptr<bvReliefModel> relief = Relief(600, 300, 0.5);
    ASSERT_TRUE(relief);
    doc().SetGeometry(relief);
    FitStockAndZeroUndoable(doc().shared_from_this());
    job().ClearMachineOps();
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeBallMill(1, 1.0 / 16, 1.0, 1.0 / 16, 2.5, 2));
    finish->SetStepover(Dimension::FromMM(0.15));
    finish->SetTolerance(Dimension::FromMM(0.01));
    job().AddMachineOp(finish);

    PressLog log;
    EXPECT_FALSE(InspectPressingCancel(log));
    ASSERT_TRUE(log.pressed) << "the calculation never reached its refining";
    // For people to read; loaded machines make any limit on it a guess.
    std::printf("cancel while refining: window gone %.3f s after the press\n",
                std::chrono::duration<double>(Clock::now() - log.pressedAt).count());
    EXPECT_EQ(OpenProgressDialog(), nullptr);
    EXPECT_TRUE(finish->NeedsCalculation());
}

// Workers that take a while to wind down after a Cancel: the window stays,
// answering and saying that the work is stopping, until they have.
TEST_F(FinishCancelGui, TheWindowAnswersUntilTheWorkHasStopped)
{
    auto op = MovesOp(LineMoves(Pointf(2, 15, 9), Pointf(38, 15, 9)), L"line", 2.0);
    PressLog log;
    std::atomic<bool> generating{false};
    log.ready = [&generating](const PressLog&) { return generating.load(); };
    op->generator = [&](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                        bv::progress& progress) {
        generating = true;
        GatedOp::WaitForCancel(progress);
        // Two more polls of the display, or long enough that none is coming.
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (log.updatesAfterPress < 2 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    };
    job().GetSetup(0)->AddOp(op);
    EXPECT_FALSE(InspectPressingCancel(log));
    ASSERT_TRUE(log.pressed);
    EXPECT_GE(log.updatesAfterPress, 2) << "the window froze while the work stopped";
    EXPECT_EQ(log.message, StoppingText());
    EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

// A mesh that notes where and when the calculation makes its machining
// target from it: indexing millions of triangles takes a second, which the
// user spent looking at a program that had not answered the click.
class TargetWatchedMesh : public CPolygonModel2 {
public:
    std::shared_ptr<CAMGeometry> MakeCAMGeometry() override
    {
        madeOn = std::this_thread::get_id();
        windowUpWhenMade = calculationWindowUp.load();
        ++made;
        return CPolygonModel2::MakeCAMGeometry();
    }
    static inline std::atomic<bool> calculationWindowUp{false};
    std::thread::id madeOn;
    bool windowUpWhenMade = false;
    int made = 0;
};

TEST_F(FinishCancelGui, TheCalculationWindowIsUpBeforeTheTargetIsMadeOffTheGuiThread)
{
    auto mesh = std::make_shared<TargetWatchedMesh>();
    mesh->AddObject(MakePolygonObject(0, WavyMesh(40)));
    doc().SetGeometry(mesh);
    FitStockAndZeroUndoable(doc().shared_from_this());
    job().ClearMachineOps();
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeBallMill(1, 0.25, 1.0, 0.25, 2.5, 2));
    finish->SetStepover(Dimension::FromMM(5));
    job().AddMachineOp(finish);
    TargetWatchedMesh::calculationWindowUp = false;
    SetProgressWindowFactory([](const std::wstring& title, const std::wstring& message, int maximum,
                                ProgressWindowStyle style) -> std::unique_ptr<ProgressWindow> {
        auto window = OpenToolkitProgressWindow(title, message, maximum, style);
        if (title == L"Calculate Setup")
            TargetWatchedMesh::calculationWindowUp = true;
        return window;
    });
    // Pressed at the first poll once the work has begun: one at the first
    // poll, before any work, would rightly leave the target unmade.
    PressLog log;
    int polls = 0;
    log.ready = [&polls](const PressLog&) { return ++polls > 1; };
    InspectPressingCancel(log);
    SetProgressWindowFactory(nullptr);
    EXPECT_TRUE(log.pressed);
    EXPECT_EQ(mesh->made, 1);
    EXPECT_NE(mesh->madeOn, std::this_thread::get_id()) << "the target was made on the GUI thread";
    EXPECT_TRUE(mesh->windowUpWhenMade) << "the target was made before the window was up";
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

} // namespace
