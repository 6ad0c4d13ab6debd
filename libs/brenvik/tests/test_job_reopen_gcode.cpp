// A job saved and opened again is the same job: its file, saved again, is the
// same text, and its G-code the same bytes.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpWaterline.h"

#include "../../bv/tests/quiet_progress_bar.h"
#include "../../bv/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A dome of float corners that six decimals do not hold (most of a part's
// corners near the origin), the way a model read from an STL is.
std::shared_ptr<CPolygonModel2> DomeModel()
{
    const auto at = [](int i, int j) {
        const double x = 0.3713 * i + 0.0123457, y = 0.2917 * j - 0.0271828;
        return Point(x, y, 2.0 + 1.5 * std::exp(-((x - 2.6) * (x - 2.6) + (y - 2.2) * (y - 2.2)) / 2.0));
    };
    std::vector<CFace2> faces;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 15; ++j) {
            faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), Point(0, 0, 0));
            faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), Point(0, 0, 0));
        }
    for (CFace2& face : faces)
        face.ComputeNormal();
    // Its edges as an import, and an opening, find them.
    std::vector<CPolylinef> open, closed;
    RebuildPolylines(faces, open, closed);
    auto object = MakePolygonObject(kPolygonPart, std::move(faces), std::move(open), std::move(closed));
    object->RecomputeBounds();
    object->BuildEdges(true);
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(object);
    return model;
}

// Several operations, and stock, program zero and settings of values that
// are not whole millionths (inch tools, thirds).
std::shared_ptr<CBrenvikDoc> SeveralOperations()
{
    auto doc = std::make_shared<CBrenvikDoc>();
    doc->SetGeometry(DomeModel());
    const auto job = doc->GetJob();
    job->SetStock(MakeRectStock(Point(-0.1 / 3, -0.2 / 3, 0), Point(5.2 + 1.0 / 7, 4.4 + 1.0 / 3, 3.5 + 1.0 / 9)));
    job->SetProgramZero(Point(0.1 / 3, 25.4 / 7, 3.5 + 1.0 / 9));
    job->SetTolerance(0.0254 / 3);
    auto rough = std::make_shared<bvOpRough>();
    rough->SetTool(MakeEndMill(1, 25.4 / 8, 12.7, 25.4 / 8, 38.1, 2));
    rough->SetStepover(Dimension::FromInch(0.05 / 3));
    rough->SetStepdown(Dimension::FromInch(0.04 / 3));
    job->AddMachineOp(rough);
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeBallMill(2, 25.4 / 16, 6.35, 25.4 / 8, 38.1, 2));
    finish->SetStepover(Dimension::FromMM(1.0 / 3));
    finish->SetMaxAngle(80.0 + 1.0 / 3);
    job->AddMachineOp(finish);
    auto waterline = std::make_shared<bvOpWaterline>();
    waterline->SetTool(MakeBallMill(2, 25.4 / 16, 6.35, 25.4 / 8, 38.1, 2));
    waterline->SetStepdown(Dimension::FromMM(1.6 / 7));
    job->AddMachineOp(waterline);
    return doc;
}

std::string GCode(CBrenvikDoc& doc)
{
    const auto job = doc.GetJob();
    std::wstring error;
    EXPECT_TRUE(job->Calculate(doc.GetGeometry(), std::make_shared<QuietProgressBar>(), error)) << ToUtf8(error);
    CPostOutput output(Dimension::FromMM(0.01));
    EXPECT_TRUE(output.Load(ToWide(std::string(SHIPPED_POSTS_DIR) + "/LinuxCNC_mm.con")));
    output.SetInputUnits(doc.GetUnits());
    output.OpenMemory();
    EXPECT_TRUE(job->WriteToolpaths(0, &output, nullptr));
    output.Close();
    return output.GetWrittenText();
}

std::string SavedText(CBrenvikDoc& doc, const std::wstring& path)
{
    EXPECT_TRUE(SaveJobFile(doc, path));
    std::string packed, text;
    EXPECT_TRUE(ReadFileToString(path, packed));
    EXPECT_TRUE(bv::DecompressString(packed, text));
    return text;
}

std::shared_ptr<CBrenvikDoc> Reopened(const std::wstring& path)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    EXPECT_TRUE(LoadJobFile(*doc, path));
    return doc;
}

// The first place two texts differ, for the message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 160) + "\n---\n" + b.substr(from, 160);
}

// How many lines of two programs differ, and how many the first has.
std::string LinesDiffering(const std::string& a, const std::string& b)
{
    std::istringstream la(a), lb(b);
    std::string x, y;
    int lines = 0, differing = 0;
    while (std::getline(la, x)) {
        ++lines;
        if (!std::getline(lb, y) || x != y)
            ++differing;
    }
    return std::to_string(differing) + " of " + std::to_string(lines) + " lines differ; ";
}

TEST(JobReopen, SavedAndOpenedAgainWritesTheSameGCodeAndFile)
{
    RegisterMachineOps();
    TempDir dir;
    const auto doc = SeveralOperations();
    const std::string program = GCode(*doc);
    ASSERT_GT(program.size(), 1000u);
    const std::string saved = SavedText(*doc, ToWide(dir / "first.bvf"));

    const auto reopened = Reopened(ToWide(dir / "first.bvf"));
    ASSERT_EQ(reopened->GetJob()->GetSetup(0)->GetOps().size(), 3u);
    const std::string again = SavedText(*reopened, ToWide(dir / "second.bvf"));
    EXPECT_TRUE(again == saved) << FirstDifference(saved, again);
    const std::string reopenedProgram = GCode(*reopened);
    EXPECT_TRUE(reopenedProgram == program)
        << LinesDiffering(program, reopenedProgram) << FirstDifference(program, reopenedProgram);
}

} // namespace
