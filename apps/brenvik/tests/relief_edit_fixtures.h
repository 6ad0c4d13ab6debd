#pragma once
// A small relief with a step in it for the smoothing tests, the heights of a
// relief as a list, and a progress display that records its reports and stops
// at a chosen one.

#include <memory>
#include <vector>

#include "brenvik/ReliefImage.h"
#include "brenvik/ReliefModel.h"
#include "bv/progress.h"

// 32 x 32 cells, 1 mm apart, up to 5 mm: the right half raised.
inline std::shared_ptr<bvReliefModel> SteppedRelief()
{
    ReliefImage image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const unsigned char v = x < 16 ? 40 : 220;
            image.SetRGB(x, y, v, v, v);
        }
    auto relief = std::make_shared<bvReliefModel>();
    relief->SetImage(image, 1.0, 5.0, false, nullptr);
    return relief;
}

inline std::vector<double> Heights(const bvReliefModel& relief)
{
    std::vector<double> heights;
    for (int j = 0; j < relief.GetHeight(); ++j)
        for (int i = 0; i < relief.GetWidth(); ++i)
            heights.push_back(relief.HeightAt(i, j));
    return heights;
}

class ScriptedProgress : public bvProgressBar {
public:
    // Answers false (stop) from this report on; -1 never stops.
    explicit ScriptedProgress(int stopAt = -1) : stopAt(stopAt) {}

    bool Update(unsigned position) override
    {
        reports.push_back(static_cast<int>(position));
        return stopAt < 0 || static_cast<int>(position) < stopAt;
    }
    void Done() override { done = true; }
    void Show() override { shown = true; }
    void Hide() override {}
    void SetMessage(std::wstring m) override { message = std::move(m); }
    bool IsShown() override { return shown; }
    void SetRange(int minimum, int maximum, std::wstring m) override
    {
        rangeMin = minimum;
        rangeMax = maximum;
        message = std::move(m);
    }
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

    int stopAt;
    std::vector<int> reports;
    std::wstring message;
    int rangeMin = 0, rangeMax = 0;
    bool shown = false, done = false;
};
