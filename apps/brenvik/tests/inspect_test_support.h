#pragma once
// What the inspection's tests share: a progress display that records what it
// was shown and cancels at a chosen poll, a save prompt answered from a script,
// operations whose moves a test chooses (one of them waits at a gate until its
// progress is cancelled, one fails as when memory runs out), and a fixture that
// installs these in place of the program's own.

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "PostSaveDialog.h"
#include "bv/Sleep.h"
#include "bv/progress.h"
#include "camlib/CamSetup.h"
#include "camlib/Moves.h"
#include "camlib/Stock.h"
#include "commands/CMDInspectToolpath.h"
#include "modal_hook.h"
#include "view/GLColor.h"
#include "operation_command_support.h"
#include "test_ops.h"

inline bool SameColor(const GLColor& a, const GLColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Every display the command opened, in order, with what it was shown.
struct DisplayRecord {
    std::wstring title;
    std::wstring rangeMessage;
    int rangeMax = 0;
    std::vector<std::wstring> messages;
    int updates = 0;
    unsigned lastPosition = 0;
    bool shown = false;
};

class ScriptedProgressBar : public bvProgressBar {
public:
    // cancelAt: the update (counted from 1) that answers as the cancel button does; 0 never.
    ScriptedProgressBar(std::shared_ptr<DisplayRecord> record, int cancelAt)
        : record(std::move(record)), cancelAt(cancelAt)
    {
    }
    bool Update(unsigned position) override
    {
        record->lastPosition = position;
        return ++record->updates != cancelAt;
    }
    void Done() override {}
    void Show() override { record->shown = true; }
    void Hide() override {}
    void SetMessage(std::wstring message) override { record->messages.push_back(std::move(message)); }
    bool IsShown() override { return record->shown; }
    void SetRange(int, int maximum, std::wstring message) override
    {
        record->rangeMax = maximum;
        record->rangeMessage = std::move(message);
    }
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

private:
    std::shared_ptr<DisplayRecord> record;
    int cancelAt;
};

class ScriptedSaveDialog : public PostSaveDialog {
public:
    struct Answer {
        std::wstring path;  // empty: Cancel
        int filterIndex = -1;  // -1: the preselected filter
    };
    std::deque<Answer> answers;
    std::vector<Request> requests;

    int Show(const Request& request, std::wstring& path, int& filterIndex) override
    {
        requests.push_back(request);
        if (answers.empty())
            return kAnswerCancel;
        const Answer answer = answers.front();
        answers.pop_front();
        if (answer.path.empty())
            return kAnswerCancel;
        path = answer.path;
        filterIndex = answer.filterIndex < 0 ? request.filterIndex : answer.filterIndex;
        return kAnswerOK;
    }
};

// The program's own display, with a hook that runs before each of its polls
// and one that sees each text it is given.
class PressingBar : public bvProgressBar {
public:
    PressingBar(std::shared_ptr<bvProgressBar> inner, std::function<void()> beforeUpdate,
                std::function<void(const std::wstring&)> onMessage = {})
        : inner(std::move(inner)), beforeUpdate(std::move(beforeUpdate)), onMessage(std::move(onMessage))
    {
    }
    bool Update(unsigned position) override
    {
        beforeUpdate();
        return inner->Update(position);
    }
    void Done() override { inner->Done(); }
    void Show() override { inner->Show(); }
    void Hide() override { inner->Hide(); }
    void SetMessage(std::wstring message) override
    {
        if (onMessage)
            onMessage(message);
        inner->SetMessage(std::move(message));
    }
    bool IsShown() override { return inner->IsShown(); }
    void SetRange(int minimum, int maximum, std::wstring message) override
    {
        inner->SetRange(minimum, maximum, std::move(message));
    }
    void StartMulti(int parts, std::wstring message) override { inner->StartMulti(parts, std::move(message)); }
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return inner->GetNextProgress(); }

private:
    std::shared_ptr<bvProgressBar> inner;
    std::function<void()> beforeUpdate;
    std::function<void(const std::wstring&)> onMessage;
};

// A test operation whose toolpath is the given moves.
inline std::shared_ptr<TestOp3D> MovesOp(MoveList moves, const std::wstring& description, double toolMM = 6.0)
{
    auto op = std::make_shared<TestOp3D>();
    op->SetDescription(description);
    op->tool = MakeTestTool(1, toolMM);
    op->generator = [moves](TestOp3D& self, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                            bv::progress&) {
        self.moves = moves;
        return true;
    };
    return op;
}

// Rapid to the start, then one straight feed move.
inline MoveList LineMoves(const Pointf& from, const Pointf& to)
{
    MoveList moves;
    moves.push_back(std::make_shared<CRapidMove>(from));
    moves.push_back(std::make_shared<CMultiLinearMove>(from));
    static_cast<CMultiLinearMove&>(*moves.back()).Add(to);
    return moves;
}

// Writes its moves one by one, then waits until its progress is cancelled (or
// a generous time has passed, so a broken test cannot hang).
class GatedOp : public TestOp3D {
public:
    // Only an armed gate waits: the inspection itself posts the operation too.
    std::atomic<bool> armed{false};
    std::atomic<bool> reachedGate{false};
    bool Post(COutput& output, std::shared_ptr<bv::progress> progress) override
    {
        if (!armed || !IsEnabled() || !IsSelected())
            return TestOp3D::Post(output, progress);
        const bool written = TestOp3D::Post(output, progress);
        reachedGate = true;
        WaitForCancel(*progress);
        return written && !progress->IsCancelled();
    }
    static void WaitForCancel(bv::progress& progress)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!progress.IsCancelled() && std::chrono::steady_clock::now() < limit)
            bv::Sleep(2);
    }
};

// Fails as an allocation does when memory runs out.
class ExhaustingOp : public TestOp3D {
public:
    bool Post(COutput& output, std::shared_ptr<bv::progress> progress) override
    {
        if (failing && IsEnabled() && IsSelected())
            throw std::bad_alloc();
        return TestOp3D::Post(output, progress);
    }
    bool failing = false;
};

// The controller's document with a 40 x 30 x 10 mm box; the inspection's
// displays, save prompt and dialog are the test's.
class InspectTest : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        services.makeProgress = [this](std::wstring title) {
            auto record = std::make_shared<DisplayRecord>();
            record->title = std::move(title);
            displays.push_back(record);
            const int cancelAt = cancelAtUpdate.empty() ? 0 : cancelAtUpdate.front();
            if (!cancelAtUpdate.empty())
                cancelAtUpdate.pop_front();
            return std::make_shared<ScriptedProgressBar>(record, cancelAt);
        };
        services.saveDialog = &saveDialog;
        services.openDialog = [this] {
            ++dialogsOpened;
            return true;
        };
        CCMDInspectToolpath::SetServices(&services);
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        if (Inspect().IsRunning())
            Inspect().Finish();
        CCMDInspectToolpath::SetServices(nullptr);
        OperationCommandTest::TearDown();
    }

    static CCMDInspectToolpath& Inspect() { return *GetInspectCommand(); }
    static cam_setup& Setup(int i) { return *job().GetSetup(i); }

    // Every display opened with that title.
    std::vector<std::shared_ptr<DisplayRecord>> Displays(const std::wstring& title) const
    {
        std::vector<std::shared_ptr<DisplayRecord>> found;
        for (const auto& d : displays)
            if (d->title == title)
                found.push_back(d);
        return found;
    }

    InspectServices services;
    ScriptedSaveDialog saveDialog;
    std::vector<std::shared_ptr<DisplayRecord>> displays;
    // Per display opened, in order: the update that cancels (0 never).
    std::deque<int> cancelAtUpdate;
    int dialogsOpened = 0;
};
