// Real G-code: a dome on a plate, roughed, finished and cut out, calculated by
// "InspectToolpath" and saved through every definition we ship, for a
// three-axis and a flip job; LinuxCNC's interpreter must accept every file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "PostChooser.h"
#include "PostsDir.h"
#include "camlib/bvOp2D.h"
#include "camlib/bvOpRough.h"
#include "file_bytes.h"
#include "inspect_test_support.h"
#include "rs274_run.h"
#include "temp_dir.h"

namespace {

// A hemisphere of radius 20 on a 60 x 60 x 5 mm plate.
std::vector<CFace2> DomeOnPlate()
{
    std::vector<CFace2> faces = BoxMesh(Point(0, 0, 0), Point(60, 60, 5));
    // The centre lies on the plate's top at z 5, so the model reaches up to z 25.
    const Point centre(30, 30, 5);
    const double radius = 20;
    // The top ring gives 48 triangles and the other 15 give 96 each, 1488 in all for the dome.
    const int rings = 16, segments = 48;
    const auto at = [&](int ring, int segment) {
        // Ring 16 gives a quarter turn, where the cosine is 0: the last ring lies on the plate.
        const double polar = (M_PI / 2) * ring / rings;  // 0 at the top
        const double azimuth = 2 * M_PI * segment / segments;
        return centre + Point(radius * std::sin(polar) * std::cos(azimuth),
                              radius * std::sin(polar) * std::sin(azimuth), radius * std::cos(polar));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Segment 48 comes round to the place of segment 0, so s + 1 closes the dome without
            // wrapping the index.
            const Point a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            // The corners run anticlockwise seen from outside, so this cross product points away
            // from the dome.
            faces.emplace_back(a, b, c, (b - a).Cross(c - a));
            // On ring 0 the corners a and d are both the top point, so the second triangle would
            // have no area and no normal.
            if (r > 0)
                faces.emplace_back(a, c, d, (c - a).Cross(d - a));
        }
    return faces;
}

// The tools a program changes to, for the interpreter's tool table.
std::vector<cltest::Rs274Tool> ToolsOf(const std::string& program)
{
    std::vector<cltest::Rs274Tool> tools;
    // Matches a change written as "T3 M6", "T3M6" or "T3 M06"; the group holds the number.
    const std::regex change("T(\\d+) *M0?6");
    for (auto it = std::sregex_iterator(program.begin(), program.end(), change); it != std::sregex_iterator(); ++it) {
        const int number = std::stoi((*it)[1]);
        // A program may change to the same tool again; 3, 4, 3 gives just the entries 3 and 4.
        if (std::none_of(tools.begin(), tools.end(), [&](const cltest::Rs274Tool& t) { return t.number == number; }))
            tools.push_back({number, 6.0});
    }
    return tools;
}

class InspectGcode : public InspectTest, public ::testing::WithParamInterface<bool> {
protected:
    void LoadDome(bool flip)
    {
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(MakePolygonObject(kPolygonPart, DomeOnPlate()));
        doc().SetGeometry(model);
        job().ClearMachineOps();
        if (flip)
            job().MakeFlipJob();
        else
            job().Make3AxisJob();
        // Comes last, when the model and the kind of job are both settled.
        job().EnsureSetupAndStock();
    }
};

TEST_P(InspectGcode, EveryShippedDefinitionWritesAProgramTheInterpreterAccepts)
{
    const bool flip = GetParam();
    LoadDome(flip);
    auto rough = std::make_shared<bvOpRough>();
    rough->SetTool(MakeTestTool(3, 6.0));
    rough->SetStepdown(Dimension::FromMM(5.0));
    job().AddMachineOp(rough);
    {
        // Lives only in this block, so the scripted answer is in place for the finishing command
        // alone.
        ScriptedFinishDialog finish([](FinishValues& values) {
            values.stepoverPercent = 40.0;
            return true;
        });
        ASSERT_TRUE(RunCommandJson("finishing3d_toolpath"));
    }
    auto cutout = std::make_shared<bvOp2D>();
    cutout->SetTool(MakeTestTool(4, 3.175));
    job().AddMachineOp(cutout);

    ASSERT_TRUE(RunCommandJson("InspectToolpath")) << (platform().shown.empty() ? L"" : platform().shown[0].message);
    for (const auto& setup : job().GetSetups())
        for (const auto& op : setup->GetOps())
            EXPECT_FALSE(op->NeedsCalculation()) << op->GetDescription();

    PostChooser chooser;
    ASSERT_TRUE(chooser.ScanPosts(GetPostsDir()));
    const std::vector<PostEntry> entries = chooser.GetEntries();
    // A definition added to or taken from the posts folder has to be matched here.
    ASSERT_EQ(entries.size(), 4u);
    TempDir folder;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(ToUtf8(entries[i].description));
        std::vector<std::string> paths;
        for (const char* side : {"top", "bottom"}) {
            // The three-axis job saves one file. An answer queued for a bottom side would stay in
            // the queue and be given to the next definition.
            if (!flip && std::string(side) == "bottom")
                break;
            paths.push_back(folder / (std::string(side) + std::to_string(i) + "." + ToUtf8(entries[i].extension)));
            // The answer carries the definition's index along with the path, so each round is
            // saved through another one.
            saveDialog.answers.push_back({ToWide(paths.back()), static_cast<int>(i)});
        }
        // One call saves every setup, taking the queued answers in order: top first, then bottom
        // for the flip job.
        Inspect().OnSave();
        EXPECT_TRUE(platform().shown.empty());
        for (const std::string& path : paths) {
            const std::string program = ReadAll(path);
            ASSERT_FALSE(program.empty()) << path;
            const cltest::Rs274Result result = cltest::RunRs274(program, ToolsOf(program));
            EXPECT_TRUE(result.accepted) << path << "\n" << result.Describe();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, InspectGcode, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Flip" : "ThreeAxis"; });

}  // namespace
