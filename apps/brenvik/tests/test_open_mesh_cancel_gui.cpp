// Cancel while a mesh opens (STL, binary or ASCII, and .bsf): pressed early
// or late, the open stops, the document that was open stays as it was, and
// the progress window says that the work is stopping until it has stopped.
// Nearing what the computer holds stops it the same way, naming memory.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenvik.h"
#include "ProgressWindow.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/Undo.h"
#include "bv/MemoryNeed.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "DocTestSupport.h"
#include "modal_hook.h"
#include "open_cancel_support.h"
#include "stl_fixtures.h"
#include "temp_dir.h"

namespace {

// A grid of `cells` x `cells` squares as .bsf text: vertices, then two faces a square.
std::string BsfGrid(int cells)
{
    std::string text = "g part\n";
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j)
            text += "v " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string((i * 7 + j) % 3) + "\n";
    const auto at = [cells](int i, int j) { return std::to_string(i * (cells + 1) + j + 1); };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            text += "f " + at(i, j) + " " + at(i + 1, j) + " " + at(i + 1, j + 1) + "\n";
            text += "f " + at(i, j) + " " + at(i + 1, j + 1) + " " + at(i, j + 1) + "\n";
        }
    return text;
}

class OpenMeshCancelGui : public OpenCancelTest {
protected:
    // Opens with windows that press Cancel from `cancelFrom` on (never when
    // negative); returns what they saw.
    std::shared_ptr<CancelLog> Open(const std::string& command, const std::string& args, int cancelFrom)
    {
        auto log = std::make_shared<CancelLog>();
        SetProgressWindowFactory([log, cancelFrom](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
            return std::make_unique<CancellingWindow>(log, cancelFrom);
        });
        EXPECT_FALSE(RunCommandJson(command, args));
        SetProgressWindowFactory(nullptr);
        EXPECT_EQ(log->open, 0) << "a progress window outlived the open";
        EXPECT_FALSE(FindCommand(command)->IsRunning());
        return log;
    }
    // What must not change: the model, the job, its operations and the undo list.
    struct Earlier {
        std::shared_ptr<CGeometry> model;
        std::shared_ptr<CJob> job;
        std::vector<std::shared_ptr<CMachineOp>> ops;
        std::shared_ptr<undo::bvUndo> undo;
    };
    Earlier Remember()
    {
        return {doc().GetGeometry(), doc().GetJob(), doc().GetJob()->GetSetup(0)->GetOps(), doc().GetUndoRecord(0)};
    }
    void ExpectUnchanged(const Earlier& earlier)
    {
        EXPECT_EQ(doc().GetGeometry(), earlier.model);
        EXPECT_EQ(doc().GetJob(), earlier.job);
        EXPECT_EQ(doc().GetJob()->GetSetup(0)->GetOps(), earlier.ops);
        ASSERT_EQ(doc().GetUndoCount(), 1u);
        EXPECT_EQ(doc().GetUndoRecord(0), earlier.undo);
        EXPECT_FALSE(doc().HasUnsavedChanges());
    }

    TempDir dir;
};

TEST_F(OpenMeshCancelGui, CancelEarlyOrLateLeavesTheEarlierJob)
{
    // Near a million facets in binary, some 180,000 as text: long enough to
    // read and weld that the bar passes half way while the window watches.
    const std::string binary = dir.Write("grid.stl", BinaryStl(GridRecords(700)));
    const std::string ascii = dir.Write("grid_ascii.stl", AsciiStl(GridRecords(300)));
    const std::string bsf = dir.Write("grid.bsf", BsfGrid(500));
    const std::string stlArgs = R"(", "units": "mm", "no_orient": true})";
    const struct {
        const char* what;
        std::string command, args;
    } opens[] = {
        {"binary STL", "open_stl_file", R"({"filename": ")" + binary + stlArgs},
        {"ASCII STL", "open_stl_file", R"({"filename": ")" + ascii + stlArgs},
        {"BSF", "open_bsf_file", R"({"filename": ")" + bsf + "\"}"},
    };
    for (const auto& open : opens)
        for (const int cancelFrom : {0, 500}) {
            SCOPED_TRACE(std::string(open.what) + (cancelFrom ? ", past half way" : ", at once"));
            OpenEarlierJob();
            const Earlier earlier = Remember();
            const auto log = Open(open.command, open.args, cancelFrom);
            ASSERT_GE(log->cancelledAt, cancelFrom) << "the window pressed Cancel";
            ASSERT_FALSE(log->messages.empty());
            EXPECT_EQ(log->messages.back(), L"Stopping\u2026");
            EXPECT_EQ(log->windows, 1) << "the open went on to another phase after the Cancel";
            ExpectUnchanged(earlier);
            EXPECT_TRUE(platform().shown.empty()) << "a cancel is no failure";
            CBrenvik::GetInstance().ClearQueue();
        }
}

TEST_F(OpenMeshCancelGui, NearingWhatTheComputerHoldsStopsTheImportNamingMemory)
{
    const std::string binary = dir.Write("grid.stl", BinaryStl(GridRecords(700)));
    OpenEarlierJob();
    const Earlier earlier = Remember();
    malloc_trim(0);
    {
        // The faces alone take some 47 MB of the 29 MB the watch allows here.
        const bv::ScopedComputerMemory small(std::uint64_t(32) << 20);
        Open("open_stl_file", R"({"filename": ")" + binary + R"(", "units": "mm", "no_orient": true})", -1);
    }
    ASSERT_EQ(platform().shown.size(), 1u);
    const std::wstring& message = platform().shown[0].message;
    EXPECT_NE(message.find(L" stopped: the program was about to run out of memory (it held "), std::wstring::npos)
        << ToUtf8(message);
    EXPECT_NE(message.find(L"of this computer's 32 MB)."), std::wstring::npos) << ToUtf8(message);
    EXPECT_NE(message.find(ToWide(binary)), std::wstring::npos) << ToUtf8(message);
    ExpectUnchanged(earlier);
}

}  // namespace
