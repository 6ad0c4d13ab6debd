#pragma once
// What the tests of a cancelled open share: a progress window that presses
// Cancel from a chosen position on and records what it saw, and a fixture
// holding an earlier job that the cancelled open must leave as it was.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Brenvik.h"
#include "DocTestSupport.h"
#include "ProgressWindow.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/Undo.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "modal_hook.h"

// What the progress windows of one open saw, and the Cancel pressed in them.
struct CancelLog {
    std::vector<std::wstring> messages;
    int cancelledAt = -1;
    int updatesAfterCancel = 0;
    // Windows made, and those not yet closed.
    int windows = 0;
    int open = 0;
};

// Presses Cancel at the first update that shows at least `cancelFrom` of
// 1000; never when it is negative.
class CancellingWindow : public ProgressWindow {
public:
    CancellingWindow(std::shared_ptr<CancelLog> log, int cancelFrom) : log(std::move(log)), cancelFrom(cancelFrom)
    {
        ++this->log->windows;
        ++this->log->open;
    }
    ~CancellingWindow() override { --log->open; }
    bool Update(int position, const std::wstring& message) override
    {
        if (!message.empty())
            log->messages.push_back(message);
        if (cancelFrom >= 0 && log->cancelledAt < 0 && position >= cancelFrom)
            log->cancelledAt = position;
        else if (log->cancelledAt >= 0)
            ++log->updatesAfterCancel;
        return log->cancelledAt < 0;
    }
    bool IsShown() const override { return log->open > 0; }
    void Repaint() override {}

private:
    std::shared_ptr<CancelLog> log;
    int cancelFrom;
};

class OpenCancelTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        CBrenvik::GetInstance().ClearQueue();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        SetProgressWindowFactory(nullptr);
        CBrenvik::GetInstance().ClearQueue();
        doc().ClearUndo();
        doc().SetGeometry(nullptr);
        doc().SetJob(std::make_shared<CJob>());
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }
    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    // The job that was open: a box, one drilling operation and one undo record.
    void OpenEarlierJob()
    {
        doc().ClearUndo();
        doc().SetGeometry(BoxModel(Point(0, 0, 0), Point(40, 30, 10)));
        doc().SetJob(std::make_shared<CJob>());
        doc().GetJob()->AddMachineOp(CreateMachineOp("drilling"));
        doc().PushUndo(bvUndoFunction::Create(L"Earlier", [] { return true; }));
        doc().MarkUnchanged();
    }
};
