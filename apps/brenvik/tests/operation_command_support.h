#pragma once
// What the tests of the operation commands share: a document with a model,
// scripted answers for each command's dialog (values in, OK or Cancel out), and
// one snapshot of the document to show that Cancel changed nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenvik.h"
#include "PreferenceStore.h"
#include "DocTestSupport.h"
#include "MeshFixtures.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "commands/FinishValues.h"
#include "commands/ParallelValues.h"

// Answers a command's dialog from the test: the values it was opened with are
// kept, the answer may change them, and its result is OK (true) or Cancel.
template <class Values, void (*Install)(std::function<bool(Values&)>)>
class ScriptedDialog {
public:
    using Answer = std::function<bool(Values&)>;
    explicit ScriptedDialog(Answer answer = [](Values&) { return true; }) : answer(std::move(answer))
    {
        Install([this](Values& values) {
            shown.push_back(values);
            return this->answer(values);
        });
    }
    ~ScriptedDialog() { Install({}); }
    ScriptedDialog(const ScriptedDialog&) = delete;
    ScriptedDialog& operator=(const ScriptedDialog&) = delete;

    Answer answer;
    std::vector<Values> shown;
};
using ScriptedFinishDialog = ScriptedDialog<FinishValues, SetFinishDialogRunner>;
using ScriptedParallelDialog = ScriptedDialog<ParallelValues, SetParallelDialogRunner>;

// The document as the user could see it: the job's JSON, each operation's
// recalculation flag (top setup first) and the undo list.
struct DocumentSnapshot {
    std::string job;
    std::vector<bool> needsCalculation;
    std::size_t undoCount = 0;
    bool operator==(const DocumentSnapshot&) const = default;
};

inline DocumentSnapshot TakeSnapshot(CBrenvikDoc& doc)
{
    DocumentSnapshot snapshot;
    doc.GetJob()->ToJSON().Write(snapshot.job);
    for (const auto& setup : doc.GetJob()->GetSetups())
        for (const auto& op : setup->GetOps())
            snapshot.needsCalculation.push_back(op->NeedsCalculation());
    snapshot.undoCount = doc.GetUndoCount();
    return snapshot;
}

// The controller's document with a 40 x 30 x 10 mm box and a job of one setup
// (two with flip), an empty store and an empty command queue.
// A progress display that cancels at its first report.
class CancellingBar : public QuietProgressBar {
public:
    bool Update(unsigned) override { return false; }
};

class OperationCommandTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        prefs.SetBool("DisplayMM", true);
        ForgetDefaults();
        CBrenvik::GetInstance().ClearQueue();
        LoadBox();
    }
    void TearDown() override
    {
        CBrenvik::GetInstance().ClearQueue();
        doc().SetGeometry(nullptr);
        ForgetDefaults();
        AppTest::TearDown();
    }

    static void ForgetDefaults()
    {
        for (const char* key :
             {"compositeFinishDefaults", "parallelFinishDefaults", "roughDefaults", "waterlineFinishDefaults",
              "pencilFinishDefaults", "stockEdgePrepDefaults", "faceDefaults", "contourDefaults", "pocketDefaults"})
            CBrenvik::GetPrefs().SetModified().RemoveMember(key);
    }
    static const json_value& StoredDefaults(const char* key)
    {
        const json_value& store = CBrenvik::GetPrefs().SetModified();
        return store.Get(key);
    }

    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    static CJob& job() { return *doc().GetJob(); }

    void LoadBox(bool flip = false)
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(kPolygonPart, BoxMesh(Point(0, 0, 0), Point(40, 30, 10))));
        doc().SetGeometry(model);
        job().ClearMachineOps();
        if (flip)
            job().MakeFlipJob();
        else
            job().Make3AxisJob();
        job().EnsureSetupAndStock();
    }

    // Every operation of every setup, top setup first.
    static std::vector<std::shared_ptr<CMachineOp>> AllOps()
    {
        std::vector<std::shared_ptr<CMachineOp>> ops;
        for (const auto& setup : job().GetSetups())
            for (const auto& op : setup->GetOps())
                ops.push_back(op);
        return ops;
    }

    static std::string UuidArgs(const std::string& uuid) { return R"({"UUID": ")" + uuid + "\"}"; }
};
