// Turning, orienting, scaling or replacing the part through the user's
// commands: the drilling is written where the holes now are and as deep as
// they go, picked outlines follow the part or are named and left uncut, a
// drill wider than its hole and a drill point or outline the part now covers
// are named before any G-code is written, and the stock keeps its margins and
// program zero its anchors.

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
#include "ProgramZeroPlace.h"
#include "ProgressWindow.h"
#include "brenvik/DocEdits.h"
#include "brenvik/JobFile.h"
#include "camlib/Moves.h"
#include "camlib/Stock.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpPocket.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/CMDReplaceGeometry.h"
#include "commands/CMDRotateGeometry.h"
#include "commands/CMDScale.h"
#include "commands/DrillSelectionSession.h"
#include "commands/OrientChoice.h"
#include "commands/ProgramZeroPositions.h"
#include "commands/StockValues.h"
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

    // Margins typed in the stock dialog (left, front, top), the stock growing with them.
    void TypeMargins(double left, double front, double top)
    {
        SetStockDialogRunner([=](StockValues& values) {
            StockMarginEdited(values, 0, false, left, false);
            StockMarginEdited(values, 1, false, front, false);
            StockMarginEdited(values, 2, true, top, false);
            return true;
        });
        EXPECT_TRUE(RunCommandJson("definestock2"));
        SetStockDialogRunner({});
    }

    // Program zero placed on the stock in its dialog.
    void PlaceZero(int x, int y, int z)
    {
        SetProgramZeroDialogRunner([=](ProgramZeroValues& values) {
            values.anchors[0] = x;
            values.anchors[1] = y;
            values.anchors[2] = z;
            return true;
        });
        EXPECT_TRUE(RunCommandJson("SetProgramZero3a"));
        SetProgramZeroDialogRunner({});
    }

    // The stock's figures around the part, as the stock dialog shows them.
    static StockValues StockAroundPart()
    {
        return StockValuesFrom(doc().GetGeometry()->GetBoundingBox(true), job().GetStock()->GetBoundingBox(), true);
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

// Turned about Z by an angle that is no quarter turn, by a quarter turn, over,
// or scaled evenly and unevenly: the stock keeps the margins typed around the
// part and program zero its anchors on the stock; Undo gives both back.
TEST_F(PartTransforms, MovingThePartKeepsTheTypedMarginsAndProgramZerosAnchors)
{
    struct Move {
        const char* command;
        RotateAngles angles;
        ScaleFactors factors;
    };
    const Move moves[] = {{"RotateGeometry", {0, 0, 30}, {}},  {"RotateGeometry", {0, 0, 90}, {}},
                          {"RotateGeometry", {180, 0, 0}, {}}, {"ScaleGeometry", {}, {1.25, 1.25, 1.25}},
                          {"ScaleGeometry", {}, {0.5, 1, 1}}};
    const int anchorSets[][3] = {{kZeroAtMinimum, kZeroAtMinimum, kZeroAtMaximum},
                                 {kZeroAtMiddle, kZeroAtMiddle, kZeroAtMinimum}};
    for (const auto& anchors : anchorSets)
        for (const Move& move : moves) {
            SCOPED_TRACE(testing::Message() << move.command << " " << move.angles.x << "/" << move.angles.z << " "
                                            << move.factors.x << "/" << move.factors.y << ", anchors "
                                            << anchors[0] << anchors[1] << anchors[2]);
            Load(PlateWithBoss(true));
            TypeMargins(10, 5, 2);
            PlaceZero(anchors[0], anchors[1], anchors[2]);
            const StockValues typed = StockAroundPart();
            ASSERT_NEAR(typed.low[0], 10, 1e-9);
            ASSERT_NEAR(typed.low[1], 5, 1e-9);
            ASSERT_NEAR(typed.high[2], 2, 1e-9);
            const Point zeroBefore = job().GetProgramZero();

            angles = move.angles;
            factors = move.factors;
            ASSERT_TRUE(RunCommandJson(move.command));
            const StockValues kept = StockAroundPart();
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(kept.low[axis], typed.low[axis], 1e-4) << "axis " << axis;
                EXPECT_NEAR(kept.high[axis], typed.high[axis], 1e-4) << "axis " << axis;
            }
            int x = -1, y = -1, z = -1;
            job().GetProgramZeroAnchors(x, y, z);
            EXPECT_EQ(x, anchors[0]);
            EXPECT_EQ(y, anchors[1]);
            EXPECT_EQ(z, anchors[2]);
            const BoundingBox stock = job().GetStock()->GetBoundingBox();
            const Point zero = job().GetProgramZero();
            EXPECT_NEAR(zero.x, AnchoredValue(anchors[0], stock.min.x, stock.max.x), 1e-4);
            EXPECT_NEAR(zero.y, AnchoredValue(anchors[1], stock.min.y, stock.max.y), 1e-4);
            EXPECT_NEAR(zero.z, AnchoredValue(anchors[2], stock.min.z, stock.max.z), 1e-4);

            ASSERT_TRUE(doc().Undo());
            const StockValues undone = StockAroundPart();
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(undone.low[axis], typed.low[axis], 1e-4) << "undone, axis " << axis;
                EXPECT_NEAR(undone.high[axis], typed.high[axis], 1e-4) << "undone, axis " << axis;
            }
            EXPECT_LT((job().GetProgramZero() - zeroBefore).Length(), 1e-4);
        }
}

// A job opened from its file holds program zero as a point, without anchors,
// where the job panel names it by where it lies. Turned about Z by 30 degrees,
// or a quarter turn, the part takes it along to the SW corner and top of the
// new stock.
TEST_F(PartTransforms, ATurnKeepsAZeroReadFromAJobFileOnItsCornerOfTheStock)
{
    Load(PlateWithBoss(false));
    const std::string saved = folder / "plate.bvf";
    ASSERT_TRUE(SaveJobFile(doc(), ToWide(saved)));
    doc().MarkUnchanged();
    ASSERT_TRUE(RunCommandJson("open_bvf_file", "{\"filename\": \"" + saved + "\"}"));
    ASSERT_EQ(ProgramZeroPlace(job(), 0), L"SW Corner, Top Z");
    for (double turn : {30.0, 90.0}) {
        SCOPED_TRACE(turn);
        const Point before = job().GetProgramZero();
        angles = {0, 0, turn};
        ASSERT_TRUE(RunCommandJson("RotateGeometry"));
        const BoundingBox stock = job().GetStock()->GetBoundingBox();
        EXPECT_LT((job().GetProgramZero() - Point(stock.min.x, stock.min.y, stock.max.z)).Length(), 1e-4);
        EXPECT_EQ(ProgramZeroPlace(job(), 0), L"SW Corner, Top Z");
        ASSERT_TRUE(doc().Undo());
        EXPECT_LT((job().GetProgramZero() - before).Length(), 1e-4);
    }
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

    // The boss's bottom edge, picked on the part as it was first opened, cut
    // from outside.
    std::shared_ptr<bvOpContour> ContourAroundTheBoss()
    {
        auto contour = std::make_shared<bvOpContour>();
        contour->SetDescription(L"Boss");
        contour->SetTool(MakeTestTool(1, 3.0));
        OpContour outline(CPolylinef(Pointf(10, 35, 10), Pointf(30, 35, 10), Pointf(30, 50, 10), Pointf(10, 50, 10),
                                     Pointf(10, 35, 10)));
        outline.flip = true;
        contour->AddContour(outline);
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

// The boss's bottom edge, turned under the plate by Replace Geometry laid on
// its back or by a half turn about X: the outline goes with the part, but the
// plate now lies above it, so cutting it would cut a slot through the plate.
TEST_F(PartReplaced, AnOutlineThePartNowCoversIsNamedAndNotCut)
{
    const std::string path = folder / "boss.stl";
    WriteAsciiStl(path, PlateWithBoss(true));
    const std::function<void()> turnsOver[] = {
        [&] { Replace(path, {kOrientBottom}); },
        [&] {
            angles = {180, 0, 0};
            ASSERT_TRUE(RunCommandJson("RotateGeometry"));
        },
    };
    for (std::size_t way = 0; way < std::size(turnsOver); ++way) {
        SCOPED_TRACE(way == 0 ? "Replace Geometry, Bottom" : "Rotate X 180");
        Load(PlateWithBoss(true));
        const auto contour = ContourAroundTheBoss();
        // As picked, the contour cuts around the boss, and nothing is said of it.
        platform().shown.clear();
        ASSERT_TRUE(RunCommandJson("InspectToolpath"));
        for (const auto& shown : platform().shown)
            EXPECT_EQ(shown.message.find(L"Boss"), std::wstring::npos) << shown.message;
        const BoundingBox2d around = FeedBox();
        ASSERT_TRUE(around.IsValid());
        EXPECT_NEAR(around.min.y, 33.5, 0.01);
        EXPECT_NEAR(around.max.y, 51.5, 0.01);
        Inspect().Finish();

        turnsOver[way]();
        ASSERT_EQ(contour->GetContours().size(), 1u);
        for (const Pointf& p : contour->GetContours()[0].path.points) {
            EXPECT_NEAR(p.z, 5, 1e-4);
            EXPECT_TRUE(p.y > 9.99 && p.y < 25.01) << p.y;
        }
        platform().shown.clear();
        ASSERT_TRUE(RunCommandJson("InspectToolpath"));
        std::wstring said;
        for (const auto& shown : platform().shown)
            said += shown.message + L"\n";
        EXPECT_NE(said.find(L"These toolpaths cut nothing:\nBoss: the part lies above the picked outlines"),
                  std::wstring::npos)
            << said;
        EXPECT_TRUE(contour->GetMoves().empty()) << "a slot cut through the plate";
        EXPECT_FALSE(FeedBox().IsValid());
        Inspect().Finish();

        // Undoing the turn brings the outline back with the part, cut again.
        ASSERT_TRUE(doc().Undo());
        EXPECT_NEAR(contour->GetContours()[0].path.points[0].z, 10, 1e-4);
        EXPECT_NEAR(contour->GetContours()[0].path.points[0].y, 35, 1e-4);
        ASSERT_TRUE(RunCommandJson("InspectToolpath"));
        EXPECT_FALSE(contour->GetMoves().empty());
        Inspect().Finish();
        job().ClearMachineOps();
    }
}

// A pocket picked on the plate's top clears the boss standing on it too: the
// toolpath is written, but named first with how deep it goes into the part.
TEST_F(PartReplaced, AFlatToolpathPassingThroughThePartIsNamedBeforeItIsWritten)
{
    Load(PlateWithBoss(true));
    auto pocket = std::make_shared<bvOpPocket>();
    pocket->SetDescription(L"Top");
    pocket->SetTool(MakeTestTool(1, 3.0));
    pocket->AddContour(OpContour(CPolylinef(Pointf(0, 0, 10), Pointf(100, 0, 10), Pointf(100, 60, 10),
                                            Pointf(0, 60, 10), Pointf(0, 0, 10))));
    job().AddMachineOp(pocket);
    platform().shown.clear();
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    std::wstring said;
    for (const auto& shown : platform().shown)
        said += shown.message + L"\n";
    const std::wstring named = L"These toolpaths do not fit the part:\nTop: the tool passes through the part, up to ";
    const std::size_t at = said.find(named);
    ASSERT_NE(at, std::wstring::npos) << said;
    // The boss stands 5 above the pocket's floor.
    EXPECT_NEAR(std::stod(said.substr(at + named.size())), 5, 0.1) << said;
    EXPECT_NE(said.find(L" mm deep", at), std::wstring::npos) << said;
    EXPECT_FALSE(pocket->GetMoves().empty());
    Inspect().Finish();
}

// A block without holes in place of the drilled plate: every drill point now
// lies under solid material; none is drilled, and each is named.
TEST_F(PartReplaced, DrillPointsNoHoleOfAReplacingPartLiesAtAreNamedAndNotDrilled)
{
    const std::string block = folder / "block.stl";
    WriteAsciiStl(block, BoxMesh(Point(0, 0, 0), Point(100, 60, 10)));
    Load(HolePlateMesh(DrilledPlate()));
    Drill();
    Replace(block, {});
    platform().shown.clear();
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    std::wstring said;
    for (const auto& shown : platform().shown)
        said += shown.message + L"\n";
    for (const auto& drill : Drills())
        for (const auto& move : drill->GetMoves())
            EXPECT_FALSE(std::dynamic_pointer_cast<CDrillMove>(move)) << "drilled into solid material";
    for (const char* name : {"Spot Drill: 4 of the points no longer lie on a hole of the part",
                             "30.000 Drill: 1 of the points", "5.000 Drill: 2 of the points",
                             "8.000 Drill: 1 of the points", "(30.000, 30.000)", "(75.000, 15.000)",
                             "(75.000, 45.000)", "(50.000, 15.000)"})
        EXPECT_NE(said.find(ToWide(name)), std::wstring::npos) << name << "\nin: " << said;
    Inspect().Finish();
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
