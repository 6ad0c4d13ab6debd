#pragma once
// A stand-in for the progress dialog that records what it was asked and
// answers as its Cancel button from a chosen update on.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgressWindow.h"

// What one stand-in progress dialog was asked to do.
struct ProgressLog {
    std::wstring title;
    ProgressWindowStyle style;
    int updates = 0;
    bool open = true;
    // Every message the computation set, in order.
    std::vector<std::wstring> messages;
};

class RecordedProgressWindow : public ProgressWindow {
public:
    // cancelAt: the update (counted from 1) from which the window answers as
    // its Cancel button does; 0 never.
    RecordedProgressWindow(std::shared_ptr<ProgressLog> log, int cancelAt) : log(std::move(log)), cancelAt(cancelAt)
    {
    }
    ~RecordedProgressWindow() override { log->open = false; }
    bool Update(int, const std::wstring& message) override
    {
        if (!message.empty())
            log->messages.push_back(message);
        return cancelAt == 0 || ++log->updates < cancelAt;
    }
    bool IsShown() const override { return log->open; }
    void Repaint() override {}

private:
    std::shared_ptr<ProgressLog> log;
    int cancelAt;
};
