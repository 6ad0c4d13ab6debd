// Turning, orienting, scaling or replacing the part through the user's
// commands: the drilling is written where the holes now are and as deep as
// they go, picked outlines follow the part or are named and left uncut, and a
// drill wider than its hole is named before any G-code is written.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/busyinfo.h>
#include <wx/dialog.h>

#include "PostChooser.h"
#include "PostsDir.h"
#include "ProgressWindow.h"
#include "brenvik/DocEdits.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/CMDReplaceGeometry.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/CMDScale.h"
#include "commands/DrillSelectionSession.h"
#include "commands/OrientChoice.h"
#include "commands/dlgScale.h"
#include "hole_command_support.h"
#include "inspect_test_support.h"
#include "rs274_run.h"
#include "temp_dir.h"

namespace {

// 100 x 60 x 10: through holes of 30 at (30, 30) and of 5 at (75, 15) and
// (75, 45); a blind hole of 8, 4 deep, at (50, 15).
PlateLayout DrilledPlate()
{
    PlateLayout layout;
    layout.features = {{PlateFeature::Through, 30, 30, 30, 0},
                       {PlateFeature::Through, 75, 15, 5, 0},
                       {PlateFeature::Through, 75, 45, 5, 0},
                       {PlateFeature::Blind, 50, 15, 8, 4}};
    return layout;
}

// The plate of 100 x 60 with a boss of 20 x 15 x 5 on it at X 10-30, Y 35-50.
std::vector<CFace2> PlateWithBoss(bool boss, double thickness = 10)
{
    std::vector<CFace2> faces = BoxMesh(Point(0, 0, 0), Point(100, 60, thickness));
    if (boss) {
        const std::vector<CFace2> top = BoxMesh(Point(10, 35, 10), Point(30, 50, 15));
        faces.insert(faces.end(), top.begin(), top.end());
    }
    return faces;
}

void WriteAsciiStl(const std::string& path, const std::vector<CFace2>& faces)
{
    std::ofstream out(path);
    out << "solid part\n";
    for (const CFace2& f : faces) {
        out << " facet normal " << f.normal.x << " " << f.normal.y << " " << f.normal.z << "\n  outer loop\n";
        for (const Pointf& v : f.v)
            out << "   vertex " << v.x << " " << v.y << " " << v.z << "\n";
        out << "  endloop\n endfacet\n";
    }
    out << "endsolid part\n";
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tools the program changes to, for the interpreter's tool table.
std::vector<cltest::Rs274Tool> ToolTable(const std::string& program)
{
    std::vector<cltest::Rs274Tool> tools;
    const std::regex change("T(\\d+) *M0?6");
    for (auto it = std::sregex_iterator(program.begin(), program.end(), change); it != std::sregex_iterator(); ++it) {
        const int number = std::stoi((*it)[1]);
        bool known = false;
        for (const auto& t : tools)
            known = known || t.number == number;
        if (!known)
            tools.push_back({number, 6.0});
    }
    return tools;
}

// Plunge depths as the interpreter read them, in program order, per hole
// position (rounded to 0.01 mm).
using DepthsAt = std::map<std::pair<long, long>, std::vector<double>>;

std::pair<long, long> Key(double x, double y) { return {std::lround(x * 100), std::lround(y * 100)}; }

DepthsAt FeedDepths(const std::string& canon)
{
    DepthsAt depths;
    std::istringstream lines(canon);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("STRAIGHT_FEED(");
        double x = 0, y = 0, z = 0;
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at + 14, "%lf , %lf , %lf", &x, &y, &z) == 3)
            depths[Key(x, y)].push_back(z);
    }
    return depths;
}

// Stands in for the orient dialog: picks the sides in turn, then OK.
class PickingOrientView : public OrientView {
public:
    PickingOrientView(CCMDOrientGeometry& command, std::deque<int>& picks) : command(command), picks(picks) {}
    void ShowSizes(CBrenvikDoc*) override {}
    bool IsShown() const override { return shown; }
    void WaitForEvents() override
    {
        if (picks.empty()) {
            shown = false;
            return;
        }
        const int code = picks.front();
        picks.pop_front();
        command.SelectOrientation(code);
    }
    std::unique_ptr<wxBusyInfo> ShowBusy(const wxString&) override { return nullptr; }
    void Close() override {}

private:
    CCMDOrientGeometry& command;
    std::deque<int>& picks;
    bool shown = true;
};

class PartTransforms : public InspectTest {
protected:
    void SetUp() override
    {
        InspectTest::SetUp();
        // A job of its own: no region, margin or boundary left by other tests.
        savedJob = doc().GetJob();
        doc().SetJob(std::make_shared<CJob>());
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        SetProgressWindowFactory([](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
            return std::make_unique<RecordedProgressWindow>(std::make_shared<ProgressLog>(), 0);
        });
        SetDrillSelectionRunner([](std::vector<drill_group>&, bool) { return true; });
        SetRotateAnglesPrompt([this](RotateAngles& a) {
            a = angles;
            return true;
        });
        SetScaleDialogRunner([this](ScaleFactors& f) {
            f = factors;
            return CdlgScale::kAccepted;
        });
        SetOrientViewFactory(
            [this](CCMDOrientGeometry& command) { return std::make_unique<PickingOrientView>(command, orientPicks); });
    }
    void TearDown() override
    {
        SetOrientViewFactory({});
        SetScaleDialogRunner({});
        SetRotateAnglesPrompt({});
        SetDrillSelectionRunner({});
        SetProgressWindowFactory(nullptr);
        CBrenvik::GetPrefs().SetModified().RemoveMember("drills");
        CBrenvik::GetInstance().ClearQueue();
        doc().SetJob(savedJob);
        doc().ClearUndo();
        InspectTest::TearDown();
    }

    // The part on its own, the stock on it and program zero on its top, as opening it leaves them.
    void Load(std::vector<CFace2> faces)
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(WeldTriangles(kPolygonPart, std::move(faces)));
        doc().SetGeometry(model);
        job().ClearMachineOps();
        job().Make3AxisJob();
        job().EnsureSetupAndStock();
        FitStockAndZeroUndoable(doc().shared_from_this());
        doc().ClearUndo();
    }

    void Drill()
    {
        ScriptedHoleList list;
        ASSERT_TRUE(RunCommandJson("drill"));
        ASSERT_FALSE(AllOps().empty());
    }

    // Calculates, saves through the LinuxCNC millimetre definition and reads the
    // program back with the interpreter; the inspection is ended afterwards.
    DepthsAt CalculateAndReadDepths(const std::string& name)
    {
        platform().shown.clear();
        EXPECT_TRUE(RunCommandJson("InspectToolpath"));
        warnings.clear();
        for (const auto& shown : platform().shown)
            if (shown.title == L"Warning")
                warnings += shown.message + L"\n";
        PostChooser chooser;
        EXPECT_TRUE(chooser.ScanPosts(GetPostsDir()));
        int index = -1;
        const std::vector<PostEntry> entries = chooser.GetEntries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].description == L"LinuxCNC (mm)")
                index = static_cast<int>(i);
        EXPECT_GE(index, 0);
        const std::string path = folder / (name + ".ngc");
        saveDialog.answers.push_back({ToWide(path), index});
        Inspect().OnSave();
        Inspect().Finish();
        const std::string program = FileText(path);
        EXPECT_FALSE(program.empty()) << path;
        const cltest::Rs274Result read = cltest::RunRs274(program, ToolTable(program));
        EXPECT_TRUE(read.accepted) << read.Describe();
        return FeedDepths(read.canon);
    }

    std::vector<std::shared_ptr<bvOpDrilling>> Drills()
    {
        std::vector<std::shared_ptr<bvOpDrilling>> drills;
        for (const auto& op : AllOps())
            if (auto d = std::dynamic_pointer_cast<bvOpDrilling>(op))
                drills.push_back(d);
        return drills;
    }

    std::shared_ptr<CJob> savedJob;
    RotateAngles angles;
    ScaleFactors factors;
    std::deque<int> orientPicks;
    std::wstring warnings;
    TempDir folder;
};

// Rotation about X or Y as the rotate command takes it: about the stock's centre
// (50, 30, 5); where a hole position goes in XY.
struct Turn {
    RotateAngles angles;
    std::function<std::pair<double, double>(double, double)> xy;
    bool over;  // the top face now faces down
};

TEST_F(PartTransforms, TurningThePartOverKeepsEveryHolesDepthInTheWrittenProgram)
{
    Load(HolePlateMesh(DrilledPlate()));
    Drill();
    const DepthsAt before = CalculateAndReadDepths("before");
    // Spot drill, then the hole's own drill to the bottom of the part.
    const std::vector<double> small = before.at(Key(75, 15));
    ASSERT_EQ(small.size(), 2u);
    EXPECT_NEAR(small[0], -0.763, 0.002);
    EXPECT_NEAR(small[1], -10, 0.01);
    EXPECT_EQ(before.at(Key(50, 15)).size(), 2u);

    const Turn turns[] = {
        {{180, 0, 0}, [](double x, double y) { return std::make_pair(x, 60 - y); }, true},
        {{0, 180, 0}, [](double x, double y) { return std::make_pair(100 - x, y); }, true},
        {{0, -180, 0}, [](double x, double y) { return std::make_pair(100 - x, y); }, true},
        // Over and back again: a half turn about Z, the blind hole open at the top.
        {{180, 180, 0}, [](double x, double y) { return std::make_pair(100 - x, 60 - y); }, false},
    };
    int n = 0;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(testing::Message() << "rotation " << turn.angles.x << ", " << turn.angles.y);
        angles = turn.angles;
        ASSERT_TRUE(RunCommandJson("RotateGeometry"));
        const DepthsAt after = CalculateAndReadDepths("after" + std::to_string(n++));
        for (const auto& [at, depths] : before) {
            const auto [x, y] = turn.xy(at.first / 100.0, at.second / 100.0);
            const auto found = after.find(Key(x, y));
            if (turn.over && at == Key(50, 15)) {
                // The blind hole now opens to the bottom: not drilled, and said so.
                EXPECT_TRUE(found == after.end()) << "plunged into the turned-over blind hole";
                continue;
            }
            ASSERT_TRUE(found != after.end()) << "no drilling at " << x << ", " << y;
            ASSERT_EQ(found->second.size(), depths.size()) << x << ", " << y;
            for (std::size_t i = 0; i < depths.size(); ++i)
                EXPECT_NEAR(found->second[i], depths[i], 0.002) << x << ", " << y << " plunge " << i;
        }
        EXPECT_EQ(warnings.find(L"8.000 Drill: no picked hole opens to the top of the part") != std::wstring::npos,
                  turn.over)
            << warnings;
        EXPECT_EQ(warnings.find(L"Spot Drill: 1 of the holes no longer open to the top and are not drilled") !=
                      std::wstring::npos,
                  turn.over)
            << warnings;
        ASSERT_TRUE(doc().Undo());
    }

    // Turned on its side no hole opens upwards: nothing is plunged.
    angles = {90, 0, 0};
    ASSERT_TRUE(RunCommandJson("RotateGeometry"));
    for (const auto& drill : Drills())
        EXPECT_EQ(drill->CountHolesClosedFromAbove(), static_cast<int>(drill->GetLocations().size()));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(CalculateAndReadDepths("undone"), before);
}

TEST_F(PartTransforms, ADrillLargerThanItsHoleAfterScalingIsNamedBeforeSaving)
{
    Load(HolePlateMesh(DrilledPlate()));
    Drill();
    CalculateAndReadDepths("fits");
    EXPECT_EQ(warnings.find(L"larger than"), std::wstring::npos) << warnings;

    factors = {0.5, 0.5, 0.5};
    ASSERT_TRUE(RunCommandJson("ScaleGeometry"));
    CalculateAndReadDepths("scaled");
    EXPECT_NE(warnings.find(L"These toolpaths do not fit the part:"), std::wstring::npos) << warnings;
    for (const char* line : {"30.000 Drill: the drill is larger than 1 of the holes it drills",
                             "5.000 Drill: the drill is larger than 2 of the holes it drills",
                             "8.000 Drill: the drill is larger than 1 of the holes it drills"})
        EXPECT_NE(warnings.find(ToWide(line)), std::wstring::npos) << line << "\nin: " << warnings;
    // The spot's cone stays inside every hole.
    EXPECT_EQ(warnings.find(L"Spot Drill:"), std::wstring::npos) << warnings;
}

class PartReplaced : public PartTransforms {
protected:
    // Replace Geometry with the file, its units question answered "mm", then
    // the orient picks played.
    void Replace(const std::string& path, std::deque<int> picks)
    {
        orientPicks = std::move(picks);
        ModalRecorder::Get().drive = [](wxDialog* dialog) { dialog->EndModal(wxID_OK); };
        ASSERT_TRUE(CCMDReplaceGeometry::OpenFile(ToWide(path)));
        CBrenvik::GetInstance().RunQueuedCommands();
        ModalRecorder::Get().drive = nullptr;
        EXPECT_TRUE(orientPicks.empty());
    }

    // The boss's bottom edge, picked on the part as it was first opened.
    std::shared_ptr<bvOpContour> ContourAroundTheBoss()
    {
        auto contour = std::make_shared<bvOpContour>();
        contour->SetDescription(L"Boss");
        contour->SetTool(MakeTestTool(1, 3.0));
        contour->AddContour(OpContour(CPolylinef(Pointf(10, 35, 10), Pointf(30, 35, 10), Pointf(30, 50, 10),
                                                 Pointf(10, 50, 10), Pointf(10, 35, 10))));
        job().AddMachineOp(contour);
        return contour;
    }

    // The XY box of the cutting moves of the job's one operation, program coordinates.
    static BoundingBox2d FeedBox()
    {
        BoundingBox2d box;
        for (const OperationPaths& paths : BuildDisplayPaths(job(), *job().GetSetup(0)))
            for (const CPolylinef& line : paths.feeds)
                for (const Pointf& p : line.points)
                    box.Extend(p.x, p.y);
        return box;
    }
};

TEST_F(PartReplaced, OrientingAfterReplaceGeometryTakesThePickedOutlinesAlong)
{
    const std::string path = folder / "boss.stl";
    WriteAsciiStl(path, PlateWithBoss(true));
    Load(PlateWithBoss(true));
    const auto contour = ContourAroundTheBoss();

    // The same part again, laid on its back: the boss is now under the plate at Y 10-25.
    Replace(path, {kOrientBottom});
    ASSERT_EQ(contour->GetContours().size(), 1u);
    for (const Pointf& p : contour->GetContours()[0].path.points) {
        EXPECT_NEAR(p.z, 5, 1e-4);
        EXPECT_TRUE(p.y > 9.99 && p.y < 25.01) << p.y;
    }
    platform().shown.clear();
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    EXPECT_TRUE(contour->IsEnabled());
    const BoundingBox2d cut = FeedBox();
    ASSERT_TRUE(cut.IsValid());
    EXPECT_LT(cut.max.y, 30) << "cut where the boss used to be";
    EXPECT_GT(cut.min.y, 5);
    Inspect().Finish();

    // Undoing the orientation brings the outline back with the part.
    ASSERT_TRUE(doc().Undo());
    EXPECT_NEAR(contour->GetContours()[0].path.points[0].z, 10, 1e-4);
    EXPECT_NEAR(contour->GetContours()[0].path.points[0].y, 35, 1e-4);
}

TEST_F(PartReplaced, OutlinesThatNoLongerLieOnAReplacingPartAreNamedAndNotCut)
{
    const std::string flat = folder / "flat.stl";
    // A thinner plate without the boss: nothing is left where the boss's edge was.
    WriteAsciiStl(flat, PlateWithBoss(false, 8));
    Load(PlateWithBoss(true));
    const auto contour = ContourAroundTheBoss();
    auto kept = std::make_shared<bvOpContour>();
    kept->SetDescription(L"Plate");
    kept->SetTool(MakeTestTool(1, 3.0));
    kept->AddContour(OpContour(CPolylinef(Pointf(0, 0, 0), Pointf(100, 0, 0), Pointf(100, 60, 0),
                                          Pointf(0, 60, 0), Pointf(0, 0, 0))));
    job().AddMachineOp(kept);

    Replace(flat, {});
    platform().shown.clear();
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    ASSERT_FALSE(platform().shown.empty());
    const std::wstring first = platform().shown[0].message;
    EXPECT_EQ(first.rfind(L"The picked outlines of these toolpaths no longer lie on the part", 0), 0u) << first;
    EXPECT_NE(first.find(L"\nBoss"), std::wstring::npos) << first;
    EXPECT_EQ(first.find(L"Plate"), std::wstring::npos) << first;
    EXPECT_FALSE(contour->IsEnabled());
    EXPECT_TRUE(kept->IsEnabled());
    EXPECT_TRUE(contour->GetMoves().empty());
}

}  // namespace
