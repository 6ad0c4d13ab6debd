#pragma once
// What the hole command tests share: a plate with a blind hole, a through
// hole, a wide through hole and a boss, loaded as the controller's model, and
// a hole list answered by the test.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HolePlateMesh.h"
#include "bv/PolygonObjectUtils.h"
#include "commands/HoleListSession.h"
#include "operation_command_support.h"
#include "recorded_progress_window.h"

// Top 10, bottom 0; the boss stands 5 above the top.
inline PlateLayout HoleTestPlate()
{
    PlateLayout layout;
    layout.features = {{PlateFeature::Blind, 15, 15, 10, 4},
                     {PlateFeature::Through, 40, 15, 8, 0},
                     {PlateFeature::Boss, 65, 15, 12, 5},
                     {PlateFeature::Through, 75, 40, 30, 0}};
    return layout;
}

// Stands in for the hole list: records what it was given and answers with the
// test's ticks.
class ScriptedHoleList {
public:
    using Answer = std::function<bool(std::vector<hole>&)>;
    explicit ScriptedHoleList(Answer answer = [](std::vector<hole>&) { return true; }) : answer(std::move(answer))
    {
        SetHoleListRunner([this](HoleListRequest& request) {
            offered.push_back(request.holes);
            topZ = request.topZ;
            displayMM = request.displayMM;
            if (request.redraw)
                request.redraw(request.holes, -1);
            if (whileOpen)
                whileOpen(request);
            return this->answer(request.holes);
        });
    }
    ~ScriptedHoleList() { SetHoleListRunner({}); }
    ScriptedHoleList(const ScriptedHoleList&) = delete;
    ScriptedHoleList& operator=(const ScriptedHoleList&) = delete;

    Answer answer;
    std::function<void(HoleListRequest&)> whileOpen;
    std::vector<std::vector<hole>> offered;
    double topZ = 0;
    bool displayMM = false;
};

// A job that has lost its setups, and with them its stock.
class StocklessJob : public CJob {
public:
    int GetSetupCount() const override { return 0; }
    std::shared_ptr<CStock> GetStock() const override { return nullptr; }
};

// The plate of holes the hole commands are tried on, the document's part
// under a fresh 3-axis job.
inline void LoadHoleTestPlate(CBrenvikDoc& doc)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(WeldTriangles(kPolygonPart, HolePlateMesh(HoleTestPlate())));
    doc.SetGeometry(model);
    CJob& job = *doc.GetJob();
    job.ClearMachineOps();
    job.Make3AxisJob();
    job.EnsureSetupAndStock();
}

class HoleCommandTest : public OperationCommandTest {
protected:
    void SetUp() override
    {
        OperationCommandTest::SetUp();
        LoadPlate();
    }

    void LoadPlate() { LoadHoleTestPlate(doc()); }

    static CPolygonModel2& model() { return dynamic_cast<CPolygonModel2&>(*doc().GetGeometry()); }

    static int CountKind(int kind)
    {
        int count = 0;
        for (const auto& object : model().GetObjects())
            count += object->GetKind() == kind ? 1 : 0;
        return count;
    }
};
