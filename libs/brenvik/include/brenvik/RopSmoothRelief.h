#pragma once
// Relief smoothing as a relief operation: a smoothness level (higher is
// smoother) and a number of iterations.

#include "brenvik/ReliefOperation.h"

class bvReliefModel;

class bvRopSmoothRelief : public bvReliefOperation {
public:
    static constexpr int kDefaultLevel = 50;
    static constexpr int kMaxIterations = 500;

    // Level 50, 500 iterations.
    static std::shared_ptr<bvReliefOperation> Create();

    // The level is held to 0..100; iterations outside 1..500 become 500.
    bvRopSmoothRelief(int level, int iterations);
    bvRopSmoothRelief(const bvRopSmoothRelief& other);
    bvRopSmoothRelief& operator=(const bvRopSmoothRelief&) = delete;

    std::shared_ptr<bvReliefOperation> Clone() const override;
    // Only a relief has heights to smooth.
    bool IsApplicable(CGeometry* model) override;
    ReliefImage GetIcon() override;
    std::wstring GetDescription() override;
    std::string GetScriptLine(std::string text) override;
    const char* GetName() const override { return "Smooth Relief"; }
    bool CanApply(CGeometry* model) override { return IsApplicable(model); }
    // A cancel ends the run early; the apply still succeeds with the heights
    // reached, and `iterations` then holds the number run.
    bool Apply(CGeometry* model, std::shared_ptr<undo::bvUndo>& undo,
               std::shared_ptr<bvProgressBar> progress) override;
    bool ReplacesHeights() const override { return true; }
    bool NeedsSelection() const override { return false; }
    bool EditParameters(CGeometry* model, std::shared_ptr<undo::bvUndo>& undo) override;
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool IsChanged() const override { return changed; }
    int GetRevision() const override { return revision; }
    bool CopyParametersFrom(std::shared_ptr<bvReliefOperation> source) override;
    int GetMemorySize() const override { return static_cast<int>(sizeof(bvRopSmoothRelief)); }

    int GetLevel() const { return level; }
    int GetIterations() const { return iterations; }

private:
    bool enabled = true;
    bool changed = false;
    int revision = 0;
    int level = kDefaultLevel;
    int iterations = kMaxIterations;
    bvReliefModel* target = nullptr;
};
