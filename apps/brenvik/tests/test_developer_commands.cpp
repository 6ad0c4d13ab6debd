// The developer commands run by name through the controller, headless: the
// display objects they leave in the two scenes, and the refusals.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "CommandTable.h"
#include "DisplayPreferences.h"
#include "commands/CMDShowCLNet.h"
#include "developer_command_fixture.h"
#include "modal_hook.h"
#include "bv/MemoryNeed.h"
#include "view/Scene2.h"

namespace {

// Runs the two developer commands by name and judges them by the display objects they leave
// behind, without drawing anything. One command replaces its display on each run and clears it
// when it refuses; the other adds an object each time. Refusals are read from the shared modal
// recorder, which is reset before a run whose messages are counted.
CCMDShowCLNet& ShowCLNet()
{
    auto* command = dynamic_cast<CCMDShowCLNet*>(FindCommand("show_clnet"));
    EXPECT_NE(command, nullptr);
    return *command;
}

// Counts fibres and bends together, so zero means that nothing of the net is displayed.
std::size_t DisplayObjects(const CCMDShowCLNet& command)
{
    return command.GetFibreHandles().size() + command.GetBendHandles().size();
}

using ShowCLNetCommand = DeveloperCommandDoc;

TEST_F(ShowCLNetCommand, IsEnabledForEveryJobAndModelKind)
{
    for (const char* name : {"show_clnet", "Test"}) {
        CCAMCommand* command = FindCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_TRUE(command->EnabledFor3Axis() && command->EnabledForFlip() && command->EnabledForReserved() &&
                    command->EnabledForPolygonModel() && command->EnabledForRelief())
            << name;
        EXPECT_FALSE(command->AllowWhileBusy()) << name;
        EXPECT_FALSE(command->PreventsClose()) << name;
    }
}

TEST_F(ShowCLNetCommand, ShowsOneObjectPerFibreAndReplacesTheLastRun)
{
    LoadCubeInStock();
    CCMDShowCLNet& command = ShowCLNet();
    ASSERT_TRUE(RunCommandJson("show_clnet"));
    EXPECT_FALSE(command.IsRunning());

    // The fibre spacing is the cutter's width at T (0.80 mm) over the root of
    // two, 0.567 mm, so a 6 mm stock holds about 11 fibres each way (25 with
    // the net's edge rows); a halved or doubled width would give about 45 or 13.
    const std::size_t fibres = command.GetFibreHandles().size();
    EXPECT_GE(fibres, 23u);
    EXPECT_LE(fibres, 27u);
    // All bends share a single object, however many there are.
    ASSERT_EQ(command.GetBendHandles().size(), 1u);
    const BoundingBox cubes = command.GetBendHandles()[0]->GetBounds();
    ASSERT_TRUE(cubes.IsValid()) << "the cube's walls bend the fibres sharply";
    EXPECT_GE(cubes.GetMin().z, -0.0762 - 1e-6) << "no bend below the net's bottom at the stock's bottom";

    // Weak pointers, because strong copies would keep the first run's objects alive and they could
    // never expire.
    std::vector<std::weak_ptr<bv::scene_object>> first;
    for (const auto& h : command.GetFibreHandles())
        first.push_back(h);
    first.push_back(command.GetBendHandles()[0]);

    ASSERT_TRUE(RunCommandJson("show_clnet"));
    // Equal to one run's total: with 25 fibres that is 26 objects, where adding to the old display
    // would give 52.
    EXPECT_EQ(DisplayObjects(command), fibres + 1);
    for (const auto& w : first)
        EXPECT_TRUE(w.expired()) << "the first run's objects left the scene";
}

TEST_F(ShowCLNetCommand, AFlatModelGivesAnEmptyBendMeshAndTheInterfaceUnitChangesNothing)
{
    // A plate wider than the stock: every fibre runs flat on it.
    std::vector<CFace2> faces;
    // The plate reaches 5 mm past the 6 mm stock on every side, which keeps its edges away from
    // the fibres.
    AddQuad(Point(-5, -5, 1), Point(11, 11, 1), faces);
    Load(faces, Point(0, 0, 0), Point(6, 6, 3));
    CCMDShowCLNet& command = ShowCLNet();

    std::vector<std::size_t> counts;
    for (bool mm : {true, false}) {
        SetDisplayMM(mm);
        ASSERT_TRUE(RunCommandJson("show_clnet"));
        ASSERT_EQ(command.GetBendHandles().size(), 1u);
        // Invalid bounds show that the mesh is empty, while the object itself still exists.
        EXPECT_FALSE(command.GetBendHandles()[0]->GetBounds().IsValid()) << "one object without triangles";
        counts.push_back(DisplayObjects(command));
    }
    EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(ShowCLNetCommand, WithoutModelOrStockItSaysSoAndShowsNothing)
{
    LoadCubeInStock();
    // A successful run first, so that the first refusal has a display to remove.
    ASSERT_TRUE(RunCommandJson("show_clnet"));
    CCMDShowCLNet& command = ShowCLNet();

    struct Case {
        const char* what;
        std::function<void()> arrange;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"an empty model", [&] { Load({}, Point(0, 0, 0), Point(6, 6, 3)); },
         L"There is no model to build the cutter-location net on."},
        {"no model", [&] { doc->SetGeometry(nullptr); }, L"There is no model to build the cutter-location net on."},
        {"a flat stock",
         [&] {
             // Loads the cube again because the case before took the model away; otherwise the
             // missing model would be reported instead of the stock.
             LoadCubeInStock();
             doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox()));
         },
         L"The job has no stock to build the cutter-location net in."},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Clears the messages of the previous case, so exactly one is expected each time.
        ModalRecorder::Get().Reset();
        EXPECT_FALSE(RunCommandJson("show_clnet")) << c.what;
        EXPECT_EQ(DisplayObjects(command), 0u) << c.what << ": the last run's display is gone";
        ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u) << c.what;
        EXPECT_EQ(ModalRecorder::Get().shown[0].message, c.message) << c.what;
        EXPECT_FALSE(command.IsRunning());
    }
}

TEST_F(ShowCLNetCommand, ANetTooLargeToBuildIsRefusedWithItsMessage)
{
    // Fibres a kilometre long, each too long for the played computer to make.
    std::vector<CFace2> faces;
    AddCube(Point(3, 3, 1), 2.0, faces);
    // The stock is 1e6 mm, a kilometre, along X and Y, while the model stays a 2 mm cube.
    Load(faces, Point(0, 0, 0), Point(1e6, 1e6, 3));
    // Sets the computer's memory to 256 MiB (256 x 2^20 bytes) for the rest of the test, so the
    // refusal does not depend on the machine running it.
    const bv::ScopedComputerMemory small(256ull << 20);
    ModalRecorder::Get().Reset();
    EXPECT_FALSE(RunCommandJson("show_clnet"));
    EXPECT_EQ(DisplayObjects(ShowCLNet()), 0u);
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    // Only the start of the message is compared, as an amount follows it.
    EXPECT_NE(ModalRecorder::Get().shown[0].message.find(L"The cutter-location net needs about"), std::wstring::npos);
}

TEST_F(DeveloperCommandDoc, TestAddsOneObjectOfFourSquaresPerRunAndLeavesTheDocumentAlone)
{
    LoadCubeInStock();
    // Keeps the pointers themselves; the checks at the end require the very same objects, not
    // equal copies.
    const auto geometry = doc->GetGeometry();
    const auto stock = doc->GetJob()->GetStock();
    scene2::object_table& table = scene2::object_table::Get();
    // The table is shared by the process, so the counts are compared with this starting value and
    // not with zero.
    const std::uint32_t before = table.Count();
    ASSERT_TRUE(RunCommandJson("Test"));
    EXPECT_EQ(table.Count(), before + 1);
    const BoundingBox box = table.GetBounds();
    ASSERT_TRUE(box.IsValid());
    EXPECT_EQ(box.GetMin(), Point(0, 0, 10));
    EXPECT_EQ(box.GetMax(), Point(100, 100, 70));
    ASSERT_TRUE(RunCommandJson("Test"));
    // The second run adds another object and keeps the first, unlike show_clnet, which replaces
    // its own.
    EXPECT_EQ(table.Count(), before + 2);
    EXPECT_FALSE(FindCommand("Test")->IsRunning());
    EXPECT_EQ(doc->GetGeometry(), geometry);
    EXPECT_EQ(doc->GetJob()->GetStock(), stock);
}

}  // namespace
