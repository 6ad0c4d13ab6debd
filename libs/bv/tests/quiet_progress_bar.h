#pragma once
// A progress display nobody watches, for tests and benchmarks that run a
// calculation to its end: it never asks to cancel.

#include "bv/progress.h"

#include <memory>
#include <string>

class QuietProgressBar : public bvProgressBar {
public:
    bool Update(unsigned) override { return true; }
    void Done() override {}
    void Show() override {}
    void Hide() override {}
    void SetMessage(std::wstring) override {}
    bool IsShown() override { return true; }
    void SetRange(int, int, std::wstring) override {}
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }
};
