// Toolpaths that take no material off are told, not passed off as done: the
// calculation names each such operation and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "brenvik/PolygonModel.h"
#include "bv/ExtrudePolygons.h"
#include "bv/PolygonObject.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpPocket.h"
#include "inspect_test_support.h"

namespace {

std::shared_ptr<CTool> Mill(double diameterMM) { return MakeEndMill(1, diameterMM / 25.4, 0.5, 0.25, 2.0, 2); }

// A closed outline: a square of the side about the centre, at the height.
OpContour Square(double cx, double cy, double side, double z)
{
    const float h = static_cast<float>(side / 2), x = static_cast<float>(cx), y = static_cast<float>(cy);
    const float zf = static_cast<float>(z);
    return OpContour(CPolylinef(Pointf(x - h, y - h, zf), Pointf(x + h, y - h, zf), Pointf(x + h, y + h, zf),
                                Pointf(x - h, y + h, zf), Pointf(x - h, y - h, zf)));
}

// A closed outline: a circle of 48 sides about the centre, at the height.
OpContour Round(double cx, double cy, double diameter, double z)
{
    CPolylinef path;
    for (int i = 0; i <= 48; ++i) {
        const double a = 2.0 * M_PI * (i % 48) / 48;
        path.Add(Pointf(static_cast<float>(cx + diameter / 2 * std::cos(a)),
                        static_cast<float>(cy + diameter / 2 * std::sin(a)), static_cast<float>(z)));
    }
    return OpContour(path);
}

// The part's bottom edge, worked from outside.
OpContour AroundThePart()
{
    OpContour outline(CPolylinef(Pointf(0, 0, 0), Pointf(40, 0, 0), Pointf(40, 30, 0), Pointf(0, 30, 0),
                                 Pointf(0, 0, 0)));
    outline.flip = true;
    return outline;
}

std::shared_ptr<bvOpContour> Contour(const wchar_t* name, double toolMM, const OpContour& outline)
{
    auto op = std::make_shared<bvOpContour>();
    op->SetDescription(name);
    op->SetTool(Mill(toolMM));
    op->AddContour(outline);
    return op;
}

class NothingCut : public InspectTest {
protected:
    void SetUp() override
    {
        InspectTest::SetUp();
        // The stock exactly on the part, as an opened drawing has it.
        job().SetStock(job().GetStock()->FromBox(BoundingBox(Point(0, 0, 0), Point(40, 30, 10))));
    }
    // The lines of the one warning the calculation gave; empty without one.
    std::wstring CalculationWarning()
    {
        std::wstring found;
        for (const auto& shown : platform().shown)
            if (shown.title == L"Warning" && !shown.question)
                found += shown.message;
        return found;
    }
};

// The part is 40 x 30 x 10 mm; program zero on its top.
TEST_F(NothingCut, TheCalculationNamesEachOperationThatCutsNothingAndWhy)
{
    // 8 mm tool in a 5 mm hole at the part's bottom.
    job().AddMachineOp(Contour(L"Hole", 8.0, Square(20, 15, 5, 0)));
    // An outline picked on the top edge: every pass at the top.
    job().AddMachineOp(Contour(L"Top edge", 3.0, Square(20, 15, 20, 10)));
    // A 20 mm square at the bottom, under the whole height of the part.
    job().AddMachineOp(Contour(L"Pocket wall", 3.0, Square(20, 15, 20, 0)));
    // The one that cuts: a 3 mm tool around the part down to its bottom.
    job().AddMachineOp(Contour(L"Outside wall", 3.0, AroundThePart()));
    auto drill = std::make_shared<bvOpDrilling>();
    drill->SetDescription(L"Holes");
    drill->SetTool(Mill(3.0));
    job().AddMachineOp(drill);
    auto none = Contour(L"Nothing picked", 3.0, Square(0, 0, 1, 0));
    none->ClearContours();
    job().AddMachineOp(none);

    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::wstring warning = CalculationWarning();
    const struct {
        const wchar_t* line;
        bool shown;
    } lines[] = {
        {L"Hole: the tool does not fit inside the picked outlines", true},
        {L"Top edge: every cut lies at the top of the stock: the depth is zero", true},
        {L"Holes: no hole is picked", true},
        {L"Nothing picked: no outline is picked", true},
        {L"Pocket wall: the part lies above the picked outlines where the tool would cut them; they are not cut",
         true},
        {L"Outside wall", false},
    };
    for (const auto& l : lines)
        EXPECT_EQ(warning.find(l.line) != std::wstring::npos, l.shown) << l.line << "\nin: " << warning;
    EXPECT_EQ(warning.rfind(L"These toolpaths cut nothing:", 0), 0u) << warning;
}

// Operations that cut some of their picked outlines and skip the rest name
// the ones skipped; an island smaller than the tool is kept, not skipped.
TEST_F(NothingCut, TheCalculationNamesEachPickedOutlineTheToolDoesNotFitIn)
{
    // A plate with the circles through it and a pin standing in the largest,
    // so that every picked outline lies on the part and opens to the top.
    std::vector<CPolyline> plate = {
        CPolyline(CPolylinef(Pointf(0, 0, 0), Pointf(40, 0, 0), Pointf(40, 30, 0), Pointf(0, 30, 0), Pointf(0, 0, 0))),
        CPolyline(Round(10, 15, 2, 0).path)};
    for (const OpContour& hole : {Round(10, 15, 16, 0), Round(24, 15, 4, 0), Round(33, 15, 8, 0)}) {
        CPolyline clockwise(hole.path);
        std::reverse(clockwise.points.begin(), clockwise.points.end());
        plate.push_back(clockwise);
    }
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, BuildExtrusionFaces(plate, 10.0f, 0.0f)));
    doc().SetGeometry(model);

    auto pocket = std::make_shared<bvOpPocket>();
    pocket->SetDescription(L"Circles");
    pocket->SetTool(Mill(6.0));
    pocket->AddContour(Round(10, 15, 16, 0));
    pocket->AddContour(Round(10, 15, 2, 0));  // an island in the first
    pocket->AddContour(Round(24, 15, 4, 0));
    pocket->AddContour(Round(33, 15, 8, 0));
    job().AddMachineOp(pocket);
    auto bores = Contour(L"Bores", 6.0, Round(24, 15, 4, 0));
    bores->AddContour(Round(10, 15, 16, 0));
    job().AddMachineOp(bores);
    job().AddMachineOp(Contour(L"Fits", 6.0, Round(33, 15, 8, 0)));

    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::wstring warning = CalculationWarning();
    const struct {
        const wchar_t* line;
        bool shown;
    } lines[] = {
        {L"Circles: the tool does not fit inside 1 of the 4 picked outlines, which are not cut: "
         L"outline 3 (4.00 x 4.00 mm at 24.00, 15.00)",
         true},
        {L"Bores: the tool does not fit inside 1 of the 2 picked outlines, which are not cut: "
         L"outline 1 (4.00 x 4.00 mm at 24.00, 15.00)",
         true},
        {L"Fits", false},
        {L"outline 2", false},
    };
    for (const auto& l : lines)
        EXPECT_EQ(warning.find(l.line) != std::wstring::npos, l.shown) << l.line << "\nin: " << warning;
    EXPECT_NE(warning.find(L"These toolpaths do not fit the part:"), std::wstring::npos) << warning;
}

// A part opened and never moved: the bottom edge of a boss, worked from its
// default side (inside), lies under the boss. The cut is withheld, and the
// message says why without blaming a move nobody made.
TEST_F(NothingCut, AnOutlineUnderABossOfAPartNeverMovedIsToldAsItIs)
{
    auto model = std::make_shared<CPolygonModel2>();
    const auto square = [](double x0, double y0, double x1, double y1) {
        return CPolyline(CPolylinef(Pointf(x0, y0, 0), Pointf(x1, y0, 0), Pointf(x1, y1, 0), Pointf(x0, y1, 0),
                                    Pointf(x0, y0, 0)));
    };
    model->AddObject(MakePolygonObject(kPolygonPart, BuildExtrusionFaces({square(0, 0, 40, 30)}, 10.0f, 0.0f)));
    model->AddObject(MakePolygonObject(kPolygonPart, BuildExtrusionFaces({square(15, 10, 25, 20)}, 20.0f, 10.0f)));
    doc().SetGeometry(model);
    job().SetStock(job().GetStock()->FromBox(BoundingBox(Point(0, 0, 0), Point(40, 30, 20))));
    const auto boss = Contour(L"Boss bottom", 3.0, Square(20, 15, 10, 10));
    job().AddMachineOp(boss);

    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    const std::wstring warning = CalculationWarning();
    EXPECT_NE(warning.find(L"Boss bottom: the part lies above the picked outlines where the tool would cut them; "
                           L"they are not cut"),
              std::wstring::npos)
        << warning;
    EXPECT_EQ(warning.find(L"no longer"), std::wstring::npos) << warning;
    EXPECT_TRUE(boss->GetMoves().empty());
}

TEST_F(NothingCut, ACalculationWhereEveryOperationCutsSaysNothing)
{
    job().AddMachineOp(Contour(L"Outside wall", 3.0, AroundThePart()));
    ASSERT_TRUE(RunCommandJson("InspectToolpath"));
    EXPECT_EQ(CalculationWarning(), L"");
}

}  // namespace
