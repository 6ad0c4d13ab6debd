/*
 * Backs the virtual settings of an operation with plain public fields, so a test can set them or
 * inspect them directly. TestOpState does this once for both the 3D and the 2D base, and the two
 * concrete kinds add their own Generate and inputs. Generate fills the moves, Post writes them out
 * and ClearToolpath empties them. Changing the tool, tolerance, region or contours through the
 * methods here invalidates the operation, while changing speed or rates does not.
 */
#pragma once
// Operation kinds for tests: they keep the settings every kind keeps and run a
// generator the test supplies.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bv/json.h"
#include "bv/progress.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineRegion.h"
#include "camlib/Moves.h"
#include "camlib/OpContour.h"
#include "camlib/Tool.h"

// Shared state of every test kind, beside its own generator.
template <class Base>
class TestOpState : public Base {
public:
    using CMachineOp::GetTool;
    using CMachineOp::SetFeedrate;
    using CMachineOp::SetPlungeRate;

    // Null until the concrete kind's constructor assigns it; copies of the operation share the
    // same tool object.
    std::shared_ptr<CTool> tool;
    // The constructors assign the tool directly and not through SetTool, so a new TestOp3D runs at
    // 5000 although its tool says 10001.
    int rpm = 5000;
    Dimension feedrate = Dimension::FromMM(1000.0);
    Dimension plungerate = Dimension::FromMM(300.0);
    Dimension tolerance = Dimension::FromMM(0.01);
    bool enabled = true;
    bool selected = true;
    MoveList moves;
    const char* comment = "Test Pass";

    bool Post(COutput& output, std::shared_ptr<bv::progress> progress) override
    {
        return this->PostToolpath(output, progress, moves, L"Test Pass", comment);
    }
    void ClearToolpath() override
    {
        moves.clear();
        this->Invalidate();
    }
    std::shared_ptr<CTool> GetTool() override { return tool; }
    void SetTool(std::shared_ptr<CTool> t) override
    {
        // A null tool leaves the current tool and speed in place, yet the operation is still
        // invalidated.
        if (t) {
            tool = t;
            SetRPM(t->GetRPM());
        }
        this->Invalidate();
    }
    int GetRPM() const override { return rpm; }
    void SetRPM(int value) override { rpm = value; }
    Dimension GetFeedrate() const override { return feedrate; }
    void SetFeedrate(const Dimension& r) override { feedrate = r; }
    Dimension GetPlungeRate() const override { return plungerate; }
    void SetPlungeRate(const Dimension& r) override { plungerate = r; }
    Dimension GetTolerance() const override { return tolerance; }
    void SetTolerance(const Dimension& t) override
    {
        // Stores what ApplyMinimumTolerance returns, so the value read back can differ from the
        // one given.
        tolerance = ApplyMinimumTolerance(t);
        this->Invalidate();
    }
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool e) override { enabled = e; }
    void SetSelected(bool s) override { selected = s; }
    bool IsSelected() const override { return selected; }
    bool IsNotRoughing() const override { return true; }
    json_value ToJSON() const override
    {
        json_value value = json_value::Object();
        // Adds nothing to the common settings, so the generator and generateCount do not survive a
        // save and reload.
        this->WriteCommonJSON(value);
        return value;
    }
    bool FromJSON(const json_value& value) override { return this->ReadCommonJSON(value); }
};

std::shared_ptr<CTool> MakeTestTool(int number, double diameter, int units = Dimension::kMM);

class TestOp3D : public TestOpState<CMachineOp3D> {
public:
    using Generator = std::function<bool(TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&,
                                         const Point&, bv::progress&)>;
    static constexpr const char* kTypeKey = "testthreed";

    TestOp3D();
    // Receives the operation itself, so it can fill moves, which Generate has just emptied;
    // returning false makes Generate fail before the operation is marked calculated.
    Generator generator;  // empty: one plunge move, success
    int generateCount = 0;
    // The inputs of the latest Generate call, kept alive here so a test can check what was passed,
    // even after a failed run.
    std::shared_ptr<bv::cl_geometry> lastModel;
    std::shared_ptr<bv::cl_net> lastNet;
    // What SetRegion stored; Generate does not read it and hands the generator its region argument
    // instead.
    MachineRegion::Polylines ownRegion;

    std::wstring GetDisplayName() const override { return L"Test 3D Operation"; }
    std::shared_ptr<CMachineOp> Clone() const override;
    const char* GetDefaultsKey() const override { return "test3dDefaults"; }
    const char* GetTypeKey() const override { return kTypeKey; }
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines& region) override;
    void ClearRegion() override;
};

class TestOp2D : public TestOpState<CMachineOp2D> {
public:
    static constexpr const char* kTypeKey = "testtwod";
    using CMachineOp2D::SetStepdown;
    using CMachineOp2D::SetStepover;

    TestOp2D();
    int generateCount = 0;
    // Generate does not read these, so its single plunge move is the same with or without
    // contours.
    std::vector<OpContour> contours;

    std::wstring GetDisplayName() const override { return L"Test 2D Operation"; }
    std::shared_ptr<CMachineOp> Clone() const override;
    const char* GetDefaultsKey() const override { return "test2dDefaults"; }
    const char* GetTypeKey() const override { return kTypeKey; }
    bool Generate(const BoundingBox& box, const Point& origin, std::shared_ptr<bv::progress> progress) override;
    void AddContour(const OpContour& c) override
    {
        contours.push_back(c);
        Invalidate();
    }
    // Edits made through this reference do not invalidate the operation, unlike AddContour and
    // ClearContours.
    std::vector<OpContour>& GetContours() override { return contours; }
    void ClearContours() override
    {
        contours.clear();
        Invalidate();
    }
};

// Registers both test kinds under their keys.
void RegisterTestOps();
