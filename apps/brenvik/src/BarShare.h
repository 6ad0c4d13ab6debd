#pragma once
// One step of a window's work on a slice of its bar: the step shows its own
// range (or its parts) between two positions of the window's display, so the
// steps of one window fill one bar that only moves forward, each in
// proportion to its measured share of the time. The window is the parent's:
// showing or hiding a share does nothing to it. GUI thread only.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bv/progress.h"

class BarShare : public bvProgressBar {
public:
    // The parent is not owned: it must outlive this display. Positions from
    // `from` to `to` of the parent.
    BarShare(bvProgressBar& parent, unsigned from, unsigned to);

    bool Update(unsigned position) override;
    // Moves the parent to the end of the slice.
    void Done() override;
    void Show() override {}
    void Hide() override {}
    void SetMessage(std::wstring message) override;
    bool IsShown() override;
    // A non-empty message reaches the window with the next update.
    void SetRange(int minimum, int maximum, std::wstring message) override;
    void StartMulti(int parts, std::wstring message) override;
    std::shared_ptr<bvProgressBar> GetNextProgress() override;

private:
    bvProgressBar& parent_;
    unsigned from_;
    unsigned to_;
    int min_ = 0;
    int max_ = 1000;
    int partCount_ = 0;
    int nextPart_ = -1;
};

// The positions of a window of `range` steps at which each step of its work
// begins, from the steps' measured shares of the time (any positive scale):
// step k covers Begin(k) to End(k).
class BarSteps {
public:
    BarSteps(unsigned range, std::initializer_list<double> shares);
    BarSteps(unsigned range, const std::vector<double>& shares);
    unsigned Begin(std::size_t step) const;
    unsigned End(std::size_t step) const { return Begin(step + 1); }

private:
    unsigned range_;
    std::vector<double> cumulative_;
};
