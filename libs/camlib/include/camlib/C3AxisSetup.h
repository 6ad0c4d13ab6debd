#pragma once
// The setup that jobs create: a cam_setup with its two drivers, the calculation
// on a worker thread behind a progress bar, and the writing of its toolpaths to
// an output in the one order every output relies on.

#include <functional>
#include <memory>
#include <string>

#include "camlib/CamSetup.h"

class COutput;
class bvProgressBar;

class C3AxisSetup : public cam_setup {
public:
    explicit C3AxisSetup(const std::wstring& name) : cam_setup(name) {}

    // Runs the calculation on a worker thread while this (GUI) thread shows its
    // progress on a 0..1000 bar every 250 ms and passes a cancel on; returns
    // after the worker has ended. False when the user cancelled, when memory ran
    // out, when there are no operations or when an operation failed; `error`
    // then holds the text to show (unchanged after a cancel). An exception
    // thrown on the worker is thrown again here.
    bool CalculateSetup(std::shared_ptr<CAMGeometry> target, std::shared_ptr<bvProgressBar> bar,
                        std::wstring& error);
    // The same with the target made by `makeTarget` on the worker, behind the
    // window: indexing a mesh of millions of triangles takes a second, and
    // the window must be up before it starts.
    bool CalculateSetupMaking(std::function<std::shared_ptr<CAMGeometry>()> makeTarget,
                              std::shared_ptr<bvProgressBar> bar, std::wstring& error);
    // The same from the document's model, which makes the machining target.
    template <class Model>
        requires requires(Model& model) { model.MakeCAMGeometry(); }
    bool CalculateSetup(std::shared_ptr<Model> model, std::shared_ptr<bvProgressBar> bar, std::wstring& error)
    {
        return CalculateSetupMaking([model] { return std::shared_ptr<CAMGeometry>(model->MakeCAMGeometry()); },
                                    std::move(bar), error);
    }

    // Writes every enabled and selected operation, in list order. The retract
    // height is millimetres in program-zero coordinates. With index4th, the first
    // operation written turns the fourth axis to program zero's index angle.
    // False when there are no operations or the progress was cancelled; the
    // progress is finished on every return.
    bool WriteToolpaths(COutput* output, double retractHeight, bool header, bool index4th,
                        bv::progress* progress) const;
};

std::shared_ptr<C3AxisSetup> MakeC3AxisSetup(const std::wstring& name);

// The machine-control writer's form of C3AxisSetup::WriteToolpaths, without
// fourth-axis indexing.
bool WriteSetupToolpaths(const std::shared_ptr<cam_setup>& setup, COutput* output, double retractZ,
                         bool writeHeader, bv::progress* progress);

// The texts CalculateSetup gives back.
std::wstring OutOfMemoryText();
std::wstring NoOperationsText();
// What a progress display shows from a Cancel until the work has stopped.
std::wstring StoppingText();
