// A job saved and opened again is the same job: its file, saved again, is the
// same text, and its G-code the same bytes.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/DrawingPart.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/PostOutput.h"
#include "camlib/Stock.h"
#include "camlib/OpContour.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOp2D.h"
#include "camlib/DrillHole.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpWaterline.h"

#include "../../bv/tests/quiet_progress_bar.h"
#include "../../bv/tests/temp_dir.h"
#include "finish_job_text.h"
#include "ReliefTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A dome over a grid of corners that six decimals do not hold (most of a
// part's corners near the origin), the way a model read from an STL is.
struct Dome {
    // These count cells, not corners: 14 by 15 cells have 15 by 16 corners and give 420 triangles,
    // two to a cell.
    int columns, rows;
    double pitchX, pitchY;
    double base, rise, centreX, centreY, spread;
};

std::vector<CFace2> DomeFaces(const Dome& d)
{
    const auto at = [&d](int i, int j) {
        // The fixed offsets keep even the corner at i = 0, j = 0 off zero, so its coordinates need
        // seven decimals as well.
        const double x = d.pitchX * i + 0.0123457, y = d.pitchY * j - 0.0271828;
        const double dx = x - d.centreX, dy = y - d.centreY;
        return Point(x, y, d.base + d.rise * std::exp(-(dx * dx + dy * dy) / d.spread));
    };
    std::vector<CFace2> faces;
    for (int i = 0; i < d.columns; ++i)
        for (int j = 0; j < d.rows; ++j) {
            // The two triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and
            // both run counterclockwise seen from above. A corner shared by neighbours is computed
            // from the same indices by the same expression, so its coordinates match to the last
            // bit. The zero vector only fills the normal's place until the loop below computes it.
            faces.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1), Point(0, 0, 0));
            faces.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1), Point(0, 0, 0));
        }
    for (CFace2& face : faces)
        face.ComputeNormal();
    return faces;
}

std::shared_ptr<CPolygonModel2> DomeModel()
{
    // The cells span about 5.2 by 4.4 with an offset near the origin; the height starts from 2.0
    // and rises by 1.5 around (2.6, 2.2), so it stays under 3.5.
    std::vector<CFace2> faces = DomeFaces({14, 15, 0.3713, 0.2917, 2.0, 1.5, 2.6, 2.2, 2.0});
    // Its edges as an import, and an opening, find them.
    std::vector<CPolylinef> open, closed;
    // This must come before the faces are moved into the object on the next statement, as it reads
    // them to fill both lists.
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
    // The top, 3.6111, lies just above the dome's 3.5, and the lower corner at -0.0333 and -0.0667
    // lies outside its first corner at 0.0123 and -0.0272. Program zero below uses the same
    // expression for its height, so it sits exactly on the stock's top.
    job->SetStock(MakeRectStock(Point(-0.1 / 3, -0.2 / 3, 0), Point(5.2 + 1.0 / 7, 4.4 + 1.0 / 3, 3.5 + 1.0 / 9)));
    job->SetProgramZero(Point(0.1 / 3, 25.4 / 7, 3.5 + 1.0 / 9));
    job->SetTolerance(0.0254 / 3);
    auto rough = std::make_shared<bvOpRough>();
    rough->SetTool(MakeEndMill(1, 1.0 / 8, 0.5, 1.0 / 8, 1.5, 2));
    // 0.05 / 3 inch is 0.42333... mm, a value that a file rounding to a few decimals would bring
    // back changed, and the passes with it.
    rough->SetStepover(Dimension::FromInch(0.05 / 3));
    rough->SetStepdown(Dimension::FromInch(0.04 / 3));
    job->AddMachineOp(rough);
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeBallMill(2, 1.0 / 16, 0.25, 1.0 / 8, 1.5, 2));
    finish->SetStepover(Dimension::FromMM(1.0 / 3));
    finish->SetMaxAngle(80.0 + 1.0 / 3);
    job->AddMachineOp(finish);
    auto waterline = std::make_shared<bvOpWaterline>();
    waterline->SetTool(MakeBallMill(2, 1.0 / 16, 0.25, 1.0 / 8, 1.5, 2));
    waterline->SetStepdown(Dimension::FromMM(1.6 / 7));
    job->AddMachineOp(waterline);
    return doc;
}

// Calculates the job on the document's own geometry, then posts its setups into memory and joins
// their texts in setup order. The checks are EXPECT, since gtest's ASSERT needs a function
// returning void; after a failure the caller still gets whatever text there is.
std::string GCode(CBrenvikDoc& doc, const char* post = "LinuxCNC_mm.con")
{
    const auto job = doc.GetJob();
    std::wstring error;
    EXPECT_TRUE(job->Calculate(doc.GetGeometry(), std::make_shared<QuietProgressBar>(), error)) << ToUtf8(error);
    CPostOutput output(Dimension::FromMM(0.01));
    EXPECT_TRUE(output.Load(ToWide(std::string(SHIPPED_POSTS_DIR) + "/" + post)));
    // The units come from the document, so a reopened one is posted with the units it was opened
    // with, not with a value fixed here.
    output.SetInputUnits(doc.GetUnits());
    output.OpenMemory();
    EXPECT_TRUE(job->WriteToolpaths(0, &output, nullptr));
    output.Close();
    std::string text = output.GetWrittenText();
    // Both sides of a flip job.
    for (int i = 1; i < job->GetSetupCount(); ++i) {
        // A new output for the side, loaded and set up like the first, so that nothing the post
        // kept from the side before carries over into this text.
        CPostOutput side(Dimension::FromMM(0.01));
        EXPECT_TRUE(side.Load(ToWide(std::string(SHIPPED_POSTS_DIR) + "/" + post)));
        side.SetInputUnits(doc.GetUnits());
        side.OpenMemory();
        EXPECT_TRUE(job->WriteToolpaths(i, &side, nullptr));
        side.Close();
        text += side.GetWrittenText();
    }
    return text;
}

// Opens into a new document, so whatever the comparison finds there came from the file. A failed
// opening is recorded but the document is returned all the same.
std::shared_ptr<CBrenvikDoc> Reopened(const std::wstring& path)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    EXPECT_TRUE(LoadJobFile(*doc, path));
    return doc;
}

// The first place two texts differ, for the message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    // Counts the bytes both texts share from the start: "abc" and "abd" give 2. Where one text is
    // the start of the other, this ends at the shorter one's length.
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Shows up to 60 bytes before the difference and 160 in all. As from is no larger than at, and
    // at no larger than either size, substr stays within its allowed range for both texts.
    const std::size_t from = at > 60 ? at - 60 : 0;
    return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 160) + "\n---\n" + b.substr(from, 160);
}

// How many lines of two programs differ, and how many the first has.
std::string LinesDiffering(const std::string& a, const std::string& b)
{
    // Lines are compared by position, so one inserted line makes those after it count as differing
    // too. Lines that b has beyond the end of a are not counted.
    std::istringstream la(a), lb(b);
    std::string x, y;
    int lines = 0, differing = 0;
    while (std::getline(la, x)) {
        ++lines;
        // Once b has run out, the failed read alone counts the line as differing, before y is
        // looked at.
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
    // Two empty programs would compare equal, so a program of real length is demanded before
    // anything is compared.
    ASSERT_GT(program.size(), 1000u);
    const std::string saved = SavedJobText(*doc, ToWide(dir / "first.bvf"));

    const auto reopened = Reopened(ToWide(dir / "first.bvf"));
    ASSERT_EQ(reopened->GetJob()->GetSetup(0)->GetOps().size(), 3u);
    // The reopened job is saved here before it is calculated, so this text shows what the opening
    // alone restored. The test of every kind below saves it after calculating.
    const std::string again = SavedJobText(*reopened, ToWide(dir / "second.bvf"));
    // Compared with == inside EXPECT_TRUE, so that a failure prints the stretch around the first
    // difference and not two whole files.
    EXPECT_TRUE(again == saved) << FirstDifference(saved, again);
    const std::string reopenedProgram = GCode(*reopened);
    EXPECT_TRUE(reopenedProgram == program)
        << LinesDiffering(program, reopenedProgram) << FirstDifference(program, reopenedProgram);
}

// A part the way an STL import makes it: float corners welded into one
// object, its edges found on the mesh.
std::shared_ptr<CPolygonModel2> ImportedDome()
{
    // About 23.5 by 23.7 in plan, with a base at 1.0 and a rise of 8.5 around (11.6, 11.2). The
    // contours, boundary and support placed by the cases below are chosen to lie over this area.
    std::vector<CFace2> faces = DomeFaces({16, 17, 1.4713, 1.3917, 1.0, 8.5, 11.6, 11.2, 40.0});
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(WeldTriangles(0, std::move(faces)));
    return model;
}

std::shared_ptr<CTool> FlatTool() { return MakeEndMill(1, 0.125, 0.5, 0.125, 1.5, 2); }
std::shared_ptr<CTool> BallTool() { return MakeBallMill(2, 1.0 / 16, 0.5, 0.125, 1.5, 2); }

OpContour Square(double lo, double hi, double z)
{
    CPolylinef path;
    // The first corner is given again as the fifth point, which closes the path.
    for (const auto& p : {Point(lo, lo, z), Point(hi, lo, z), Point(hi, hi, z), Point(lo, hi, z), Point(lo, lo, z)})
        path.Add(Pointf(p));
    return OpContour(path);
}

// The document with the model put in as an opening does, the stock fitted and
// program zero placed, then the operation.
std::shared_ptr<CBrenvikDoc> JobOf(std::shared_ptr<CGeometry> model, std::shared_ptr<CMachineOp> op)
{
    auto doc = std::make_shared<CBrenvikDoc>();
    // The order matters: the stock and program zero are fitted to the geometry, so the model has
    // to be in the document first.
    ReplaceGeometry(doc, std::move(model));
    FitStockAndZeroUndoable(doc);
    doc->GetJob()->SetTolerance(0.0254 / 3);
    doc->GetJob()->AddMachineOp(std::move(op));
    return doc;
}

std::shared_ptr<CMachineOp> Rough()
{
    auto op = std::make_shared<bvOpRough>();
    op->SetTool(FlatTool());
    op->SetStepover(Dimension::FromInch(0.05 / 3));
    op->SetStepdown(Dimension::FromInch(0.04 / 3));
    // Left on the part: 0.01 / 3 inch, some 0.085 mm, one more setting that no short decimal
    // holds.
    op->SetStockToLeave(Dimension::FromInch(0.01 / 3));
    return op;
}

std::shared_ptr<CMachineOp> Parallel()
{
    auto op = std::make_shared<bvOpParallelFinish>();
    op->SetTool(BallTool());
    op->SetStepover(Dimension::FromInch(0.02 / 3));
    op->SetMaxAngle(70.0 + 1.0 / 3);
    return op;
}

std::shared_ptr<CMachineOp> Waterline()
{
    auto op = std::make_shared<bvOpWaterline>();
    op->SetTool(BallTool());
    op->SetStepdown(Dimension::FromInch(0.02 / 3));
    return op;
}

std::shared_ptr<CMachineOp> Composite()
{
    auto op = std::make_shared<bvOpFinish>();
    op->SetTool(BallTool());
    op->SetStepover(Dimension::FromInch(0.02 / 3));
    op->SetStepdown(Dimension::FromInch(0.02 / 3));
    return op;
}

std::shared_ptr<CMachineOp> Pencil()
{
    auto op = std::make_shared<bvOpPencil>();
    op->SetTool(BallTool());
    return op;
}

std::shared_ptr<CMachineOp> Pocket()
{
    auto op = std::make_shared<bvOpPocket>();
    op->SetTool(FlatTool());
    op->SetStepover(Dimension::FromInch(0.03 / 7));
    op->SetStepdown(Dimension::FromInch(0.02 / 3));
    // The square runs from 5.667 to 22.143 both ways, inside the dome's plan, at a height of
    // 6.333. The contour operation below takes the same square, so the two cases differ in the
    // operation and its stepover.
    op->AddContour(Square(5.0 + 2.0 / 3, 22.0 + 1.0 / 7, 6.0 + 1.0 / 3));
    return op;
}

std::shared_ptr<CMachineOp> Contour()
{
    auto op = std::make_shared<bvOpContour>();
    op->SetTool(FlatTool());
    op->SetStepdown(Dimension::FromInch(0.02 / 3));
    op->AddContour(Square(5.0 + 2.0 / 3, 22.0 + 1.0 / 7, 6.0 + 1.0 / 3));
    return op;
}

std::shared_ptr<CMachineOp> Cutout()
{
    // Unlike the pocket and the contour, this operation is given no outline of its own here.
    auto op = std::make_shared<bvOp2D>();
    op->SetTool(FlatTool());
    op->SetStepdown(Dimension::FromInch(0.05 / 3));
    return op;
}

std::shared_ptr<CMachineOp> Face()
{
    auto op = std::make_shared<bvOpFace>();
    op->SetTool(FlatTool());
    op->SetStepover(Dimension::FromInch(0.05 / 3));
    op->SetStepdown(Dimension::FromInch(0.02 / 3));
    op->SetMaxDepth(0.5 / 3);
    return op;
}

std::shared_ptr<CMachineOp> StockEdge()
{
    auto op = std::make_shared<bvOpStockEdgePrep>();
    op->SetTool(FlatTool());
    op->SetStepdown(Dimension::FromInch(0.05 / 3));
    op->SetMaxDepth(3.0 + 1.0 / 3);
    return op;
}

// A plate of a drawing: a rounded outline with holes, its outlines picked by
// a contour and its holes drilled, as a sign maker's job.
std::shared_ptr<CBrenvikDoc> DrawingJob()
{
    std::vector<CPolyline> outlines;
    CPolyline plate;
    for (int i = 0; i < 72; ++i) {
        const double a = 2 * M_PI * i / 72;
        // An oval of 72 points, five degrees apart, reaching from 1.2 to 29.4 in x and from 1.4 to
        // 24.0 in y. The first point is not repeated at the end.
        plate << Point(15.3 + 14.1 * std::cos(a), 12.7 + 11.3 * std::sin(a), 0);
    }
    outlines.push_back(plate);
    for (int k = 0; k < 3; ++k) {
        CPolyline hole;
        for (int i = 0; i < 24; ++i) {
            // The negative angle runs the holes clockwise, against the counterclockwise plate.
            // Their centres are at x = 8.1, 15.4 and 22.7.
            const double a = -2 * M_PI * i / 24;
            hole << Point(8.1 + 7.3 * k + 1.9 * std::cos(a), 12.7 + 1.9 * std::sin(a), 0);
        }
        outlines.push_back(hole);
    }
    auto model = std::make_shared<CPolygonModel2>();
    const auto object = MakeDrawingPart(outlines, 3.0 + 1.0 / 3);
    model->AddObject(object);
    model->SetIs2D(true);
    auto doc = std::make_shared<CBrenvikDoc>();
    ReplaceGeometry(doc, model);
    FitStockAndZeroUndoable(doc);
    auto contour = std::make_shared<bvOpContour>();
    contour->SetTool(FlatTool());
    contour->SetStepdown(Dimension::FromInch(0.05 / 3));
    // Picks the closed outlines on the upper side: one at z = 0 fails the height test, and a
    // straight edge of two points fails the size test.
    for (const PolygonEdge& edge : *object->GetEdges())
        if (edge.polyline.Size() > 2 && edge.polyline.First() == edge.polyline.Last() && edge.polyline.First().z > 1) {
            OpContour outline(edge.polyline);
            // The contour is built from the polyline alone, so the id of the edge it was picked
            // from is copied over separately.
            outline.uuid = edge.uuid;
            contour->AddContour(outline);
        }
    doc->GetJob()->AddMachineOp(contour);
    auto cutout = std::make_shared<bvOp2D>();
    cutout->SetTool(FlatTool());
    cutout->SetStepdown(Dimension::FromInch(0.05 / 3));
    doc->GetJob()->AddMachineOp(cutout);
    // The holes drilled as measured on the part.
    auto drilling = std::make_shared<bvOpDrilling>();
    drilling->SetTool(MakeEndMill(3, 0.1, 0.5, 0.125, 1.5, 2));
    for (int k = 0; k < 3; ++k) {
        DrillHole hole;
        // The mouth is at the plate's top, 3.333, and the far end at its bottom. The centres
        // repeat the expression that drew the holes, and the diameter of 3.8 is twice their radius
        // of 1.9.
        hole.mouth = Point(8.1 + 7.3 * k, 12.7, 3.0 + 1.0 / 3);
        hole.far = Point(8.1 + 7.3 * k, 12.7, 0.0);
        hole.diameter = 3.8;
        hole.through = true;
        drilling->AddLocation(hole.mouth.x, hole.mouth.y, 0.0, hole);
    }
    doc->GetJob()->AddMachineOp(drilling);
    return doc;
}

std::shared_ptr<CBrenvikDoc> WithSupport()
{
    auto doc = JobOf(ImportedDome(), Rough());
    // The support has to go onto the document's own model, which is fetched back as the polygon
    // model that ImportedDome made.
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    PolygonSupport support;
    support.SetFromPoint(Point(18.0 + 1.0 / 3, 11.0 + 1.0 / 7, 3.0 + 1.0 / 9), true);
    support.SetSize(1.0 + 1.0 / 3, 0.7 + 1.0 / 7);
    BoundingBox box = doc->GetJob()->GetStock()->GetBoundingBox();
    box.max.x += 5.0 / 3;
    EXPECT_TRUE(model->AddSupport(support, box));
    // JobOf fitted the stock to the dome alone, so it is fitted again now that the model has a
    // support.
    FitStockToGeometryUndoable(doc);
    return doc;
}

struct ReopenCase {
    const char* name;
    // A function rather than a finished document, so that the job is built when its case runs,
    // after the case's locale has been set.
    std::function<std::shared_ptr<CBrenvikDoc>()> make;
    const char* post = "LinuxCNC_mm.con";
    // Made, saved, opened and written under a comma-decimal locale.
    bool commaDecimals = false;
};

// The C locale of a German desktop for one case, where the machine has it.
class CommaDecimals {
public:
    // The name is copied into a string because a later setlocale may overwrite the text the
    // pointer refers to.
    explicit CommaDecimals(bool wanted) : saved_(std::setlocale(LC_ALL, nullptr))
    {
        // When the locale is not wanted, setlocale is not called at all; when the machine lacks
        // it, the call returns null and leaves the current one in place. Both leave active_ false.
        active_ = wanted && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Restoring in the destructor also covers a case left early with continue, so the next one
    // starts under the original locale.
    ~CommaDecimals() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

std::shared_ptr<bvReliefModel> Relief()
{
    const int w = 31, h = 27;
    std::vector<float> heights;
    // Heights are listed row by row with i running fastest, 31 * 27 = 837 of them, between about
    // 0.3 and 3.7. The sides differ, so width and height cannot be swapped unnoticed.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            heights.push_back(static_cast<float>(2.0 + 1.7 * std::sin(i * 0.31) * std::cos(j * 0.23) + 0.001 * i / 3));
    return MakeRelief(w, h, heights, 0.37 / 3);
}

std::vector<ReopenCase> ReopenCases()
{
    const auto op = [](const char* name, std::shared_ptr<CMachineOp> (*make)()) {
        // The pointer is captured by value, as the returned case outlives this call, and it is
        // called anew for each document. The post and the locale flag keep their defaults.
        return ReopenCase{name, [make] { return JobOf(ImportedDome(), make()); }};
    };
    std::vector<ReopenCase> cases = {
        op("roughing", Rough),
        op("parallel finishing", Parallel),
        op("waterline", Waterline),
        op("composite finishing", Composite),
        op("pencil", Pencil),
        op("pocket", Pocket),
        op("contour", Contour),
        op("cutout", Cutout),
        op("facing", Face),
        {"stock edge", [] {
             // Stock beyond the part on every side, for the edge passes to clean up.
             auto doc = JobOf(ImportedDome(), StockEdge());
             const BoundingBox box = doc->GetJob()->GetStock()->GetBoundingBox();
             // Grows the fitted stock by 0.667 in x and 0.143 in y on both sides and by 0.233 at
             // the top; the bottom keeps its height.
             doc->GetJob()->SetStock(MakeRectStock(box.min - Point(2.0 / 3, 1.0 / 7, 0.0),
                                                   box.max + Point(2.0 / 3, 1.0 / 7, 0.7 / 3)));
             return doc;
         }},
        {"relief", [] { return JobOf(Relief(), Parallel()); }},
        {"relief, roughing", [] { return JobOf(Relief(), Rough()); }},
        {"turned model", [] {
             auto doc = JobOf(ImportedDome(), Parallel());
             RotateGeometryZUndoable(doc, Point(1.0 / 3, 2.0 / 7, 0), 17.3);
             return doc;
         }},
        {"scaled model", [] {
             auto doc = JobOf(ImportedDome(), Rough());
             ScaleGeometryUndoable(doc, 1.037, 1.037, 1.037);
             return doc;
         }},
        {"moved model", [] {
             auto doc = JobOf(ImportedDome(), Parallel());
             // Moves the geometry directly, by amounts with seven decimals, so the stock is fitted
             // to it again afterwards.
             doc->GetGeometry()->Translate(Point(0.1234567, -3.3333333, 0.7777777));
             FitStockToGeometryUndoable(doc);
             return doc;
         }},
        {"program zero off the grid", [] {
             auto doc = JobOf(ImportedDome(), Rough());
             doc->GetJob()->SetProgramZero(Point(1.0 / 3, -2.0 / 7, 6.0 + 1.0 / 9));
             return doc;
         }},
        {"inch post", [] { return JobOf(ImportedDome(), Parallel()); }, "LinuxCNC_inch.con"},
        {"drawing", DrawingJob},
        {"comma locale", [] { return JobOf(ImportedDome(), Rough()); }, "LinuxCNC_mm.con", true},
        {"model with a support", WithSupport},
        {"flip job", [] {
             auto doc = JobOf(ImportedDome(), Rough());
             const auto job = doc->GetJob();
             const auto stock = job->GetStock();
             // The stock and its box are read before MakeFlipJob, so the values set after it are
             // those of the first side.
             const BoundingBox box = stock->GetBoundingBox();
             job->MakeFlipJob();
             job->SetProgramZero(Point(box.min.x, box.min.y, box.max.z));
             job->SetStock(stock);
             // The anchors name the same corner that program zero was just put on: least x, least
             // y and the top.
             job->SetProgramZeroAnchors(CJob::kAnchorMin, CJob::kAnchorMin, CJob::kAnchorMax);
             job->AddMachineOp(Rough());
             job->AddMachineOp(Parallel());
             return doc;
         }},
        {"quick flip job", [] {
             auto doc = JobOf(ImportedDome(), Rough());
             doc->GetJob()->MakeQuickFlipJob();
             doc->GetJob()->AddMachineOp(Parallel());
             return doc;
         }},
        {"machining boundary", [] {
             auto doc = JobOf(ImportedDome(), Parallel());
             CPolyline boundary;
             for (const auto& p : {Point(3.0 + 1.0 / 3, 2.0 / 7, 0), Point(19.0 + 1.0 / 7, 1.0 / 3, 0),
                                   Point(17.0 + 2.0 / 3, 18.0 + 1.0 / 9, 0), Point(2.0 / 3, 15.0 + 1.0 / 7, 0)})
                 boundary << p;
             // Repeats the first of the four corners to close the boundary.
             boundary << boundary.First();
             doc->GetJob()->GetMachineBoundary().push_back(boundary);
             doc->GetJob()->SetMachineMargin(1.0 / 3);
             return doc;
         }},
        {"several objects", [] {
             auto model = ImportedDome();
             auto second = ImportedDome();
             // The first dome ends at x = 23.55 and the moved one begins at 25.35, so the two
             // stand apart. The move comes before its object is handed to the first model.
             second->Translate(Point(25.0 + 1.0 / 3, 2.0 / 7, 0.1 / 9));
             model->AddObject(second->GetObject(0));
             return JobOf(model, Parallel());
         }},
    };
    return cases;
}

// A job saved and opened again writes the same G-code, whatever its model,
// its operation and its post.
TEST(JobReopen, EveryKindOfJobWritesTheSameGCodeOnceReopened)
{
    RegisterMachineOps();
    TempDir dir;
    for (const ReopenCase& c : ReopenCases()) {
        SCOPED_TRACE(c.name);
        // Declared before the job is made, so the making, saving, opening and posting of this case
        // all run under it; it ends with the loop's turn.
        const CommaDecimals locale(c.commaDecimals);
        if (c.commaDecimals && !locale.Active()) {
            std::printf("de_DE.UTF-8 is not installed: the comma locale case is left out\n");
            continue;
        }
        const auto doc = c.make();
        const std::string program = GCode(*doc, c.post);
        // More than the start and end a post writes for no moves.
        EXPECT_GT(program.size(), 600u);
        const std::string path = dir / "job.bvf";
        const std::string saved = SavedJobText(*doc, ToWide(path));
        const auto reopened = Reopened(ToWide(path));
        const std::string reopenedProgram = GCode(*reopened, c.post);
        EXPECT_TRUE(reopenedProgram == program)
            << LinesDiffering(program, reopenedProgram) << FirstDifference(program, reopenedProgram);
        const std::string again = SavedJobText(*reopened, ToWide(dir / "again.bvf"));
        EXPECT_TRUE(again == saved) << FirstDifference(saved, again);
    }
}

} // namespace
