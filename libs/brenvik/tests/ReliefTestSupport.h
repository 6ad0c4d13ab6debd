#pragma once
// Shared test doubles of the relief tests: a scripted progress display, a
// recording composite display and the installation of the UI hooks.

#include <memory>
#include <string>
#include <vector>

#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefUi.h"
#include "bv/progress.h"

// Answers false (cancel) from the update with index cancelAt on (-1: never).
class ScriptedBar : public bvProgressBar {
public:
    explicit ScriptedBar(int cancelAt = -1) : cancelAt(cancelAt) {}

    bool Update(unsigned position) override
    {
        positions.push_back(position);
        return cancelAt < 0 || int(positions.size()) <= cancelAt;
    }
    void Done() override { ++doneCalls; }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void SetMessage(std::wstring m) override { messages.push_back(m); }
    bool IsShown() override { return shown; }
    void SetRange(int minimum, int maximum, std::wstring m) override
    {
        rangeMax = maximum;
        messages.push_back(m);
    }
    void StartMulti(int parts, std::wstring m) override { messages.push_back(m); }
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return next ? next : (next = std::make_shared<ScriptedBar>(childCancelAt)); }

    int cancelAt;
    int childCancelAt = -1;
    std::vector<unsigned> positions;
    std::vector<std::wstring> messages;
    int doneCalls = 0;
    int rangeMax = 0;
    bool shown = false;
    std::shared_ptr<bvProgressBar> next;
};

// Every part is a ScriptedBar; the part with index cancelPart cancels at its
// update of index cancelAt (at once by default).
class RecordingComposite : public ReliefCompositeBar {
public:
    explicit RecordingComposite(int cancelPart = -1, int cancelAt = 0) : cancelPart(cancelPart), cancelAt(cancelAt) {}

    std::shared_ptr<bvProgressBar> GetChildBar(int index, std::wstring message) override
    {
        auto bar = std::make_shared<ScriptedBar>(index == cancelPart ? cancelAt : -1);
        parts.push_back(bar);
        partIndices.push_back(index);
        return bar;
    }
    void Show() override {}
    void Done() override { ++doneCalls; }

    int cancelPart;
    int cancelAt;
    std::vector<std::shared_ptr<ScriptedBar>> parts;
    std::vector<int> partIndices;
    int doneCalls = 0;
};

// Installs the hooks for one test and takes them away again.
struct ScopedReliefUi {
    explicit ScopedReliefUi(ReliefUi ui) { SetReliefUi(std::move(ui)); }
    ~ScopedReliefUi() { SetReliefUi(ReliefUi{}); }
};

// A relief of the given heights (rows from row 0), pitch 1, start at the origin.
inline std::shared_ptr<bvReliefModel> MakeRelief(int w, int h, const std::vector<float>& heights, double pitch = 1.0)
{
    auto relief = std::make_shared<bvReliefModel>();
    ReliefImage flat(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            flat.SetRGB(x, y, 10, 10, 10);
    relief->SetImage(flat, pitch, 1.0, false, nullptr);
    auto grid = std::make_shared<ReliefGrid>(w, h, 0.0f);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            grid->SetData(i, j, heights.empty() ? 0.0f : heights[std::size_t(i + j * w)]);
    relief->ReplaceGrid(grid);
    return relief;
}
