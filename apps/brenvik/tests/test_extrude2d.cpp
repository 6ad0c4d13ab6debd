// "Extrude2D" run by name: units, thickness, the model it makes and the ways it stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Brenvik.h"
#include "app_test_support.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "camlib/Stock.h"
#include "bv/MemoryNeed.h"
#include "bv/str.h"
#include "Command.h"
#include "drawing_fixtures.h"
#include "extrude_checks.h"
#include "temp_dir.h"

namespace {

// Under a sanitizer every allocation is padded and what is freed is held back
// a while, so a reading grows past what its points were counted at: the
// memory watch may stop it, naming memory, before the count asks for more
// than the computer has.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationsPadded = true;
#else
constexpr bool kAllocationsPadded = false;
#endif

class Extrude2DCommand : public AppTest {
protected:
    void SetUp() override
    {
        // The controller installs its own store when first made; the test's comes after it.
        CBrenvik::GetInstance();
        AppTest::SetUp();
        doc()->SetGeometry(nullptr);
        doc()->GetJob()->SetRetractHeight(77.0);
        CBrenvik::GetInstance().ClearQueue();
        // Each test opens its files into a document with nothing left to save.
        doc()->MarkUnchanged();
    }
    void TearDown() override
    {
        CBrenvik::GetInstance().ClearQueue();
        AppTest::TearDown();
    }

    static CBrenvikDoc* doc() { return CBrenvik::GetInstance().GetDoc(); }
    bool Run(const std::string& path, const std::string& extra = "")
    {
        return RunCommandJson("Extrude2D", R"({"filename": ")" + path + "\"" + extra + "}");
    }
    ExtrudedModel Model()
    {
        ExtrudedModel model;
        EXPECT_TRUE(SummariseModel(doc(), model));
        return model;
    }

    TempDir dir;
};

TEST_F(Extrude2DCommand, SvgAsksTheUnitInTheInterfaceUnitAndMakesTheSolid)
{
    prefs.SetBool("DisplayMM", true);
    const std::string path = dir.Write("plate.svg", SvgRectangle(144, 72));
    UnitQuestionAnswer answer(1);
    platform().dimensionAnswers.push_back(5.0);
    ASSERT_TRUE(Run(path));

    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.caption, L"Select Units");
    EXPECT_EQ(answer.message, L"What are the units for this file?");
    EXPECT_EQ(answer.choices, (std::vector<std::wstring>{L"File is MM: (2.00, 1.00 mm)",
                                                          L"File is Inch: (50.80, 25.40 mm)"}));
    ASSERT_EQ(platform().dimensionsAsked.size(), 1u);
    const auto& asked = platform().dimensionsAsked[0];
    EXPECT_EQ(asked.prompt, L"Enter Geometry Thickness");
    EXPECT_FALSE(asked.initial.IsInch());
    EXPECT_EQ(asked.initial.GetValue(), 25.4);
    EXPECT_EQ(asked.minMM, 0.01);
    EXPECT_EQ(asked.maxMM, 1000.0);
    EXPECT_EQ(asked.minInch, 0.001);
    EXPECT_EQ(asked.maxInch, 10.0);

    const ExtrudedModel model = Model();
    EXPECT_TRUE(model.is2d);
    EXPECT_EQ(model.faces, 12u);
    EXPECT_NEAR(model.box.min.x, 0.0, 1e-4);
    EXPECT_NEAR(model.box.max.x, 50.8, 1e-4);
    EXPECT_NEAR(model.box.max.y, 25.4, 1e-4);
    EXPECT_NEAR(model.box.min.z, 0.0, 1e-6);
    EXPECT_NEAR(model.box.max.z, 5.0, 1e-6);
    // The edges a reopening finds on the mesh: the outline closed at the
    // bottom and at the top, and one upright edge at each corner.
    ASSERT_EQ(model.loops.size(), 2u);
    EXPECT_EQ(std::min(model.loops[0].First().z, model.loops[1].First().z), 0.0f);
    EXPECT_EQ(std::max(model.loops[0].First().z, model.loops[1].First().z), 5.0f);
    EXPECT_EQ(model.uprights, 4u);
    // A new job around the part: the retract height is the preference's, not the old job's.
    EXPECT_NE(doc()->GetJob()->GetRetractHeight(), 77.0);
    EXPECT_EQ(CBrenvik::GetInstance().GetQueueLength(), 1u);
}

TEST_F(Extrude2DCommand, TheChosenUnitScalesTheDrawing)
{
    struct Case {
        int choice;
        double width;
    } cases[] = {{0, 1.0}, {1, 25.4}};
    for (const Case& c : cases) {
        const std::string path = dir.Write("inch.svg", SvgRectangle(72, 36));
        UnitQuestionAnswer answer(c.choice);
        platform().dimensionAnswers.push_back(12.7);  // millimetres, though the interface shows inches
        ASSERT_TRUE(Run(path)) << c.choice;
        EXPECT_EQ(answer.choices, (std::vector<std::wstring>{L"File is MM: (0.04, 0.02 in)",
                                                              L"File is Inch: (1.00, 0.50 in)"}));
        const ExtrudedModel model = Model();
        EXPECT_NEAR(model.box.GetSize().x, c.width, 1e-4) << c.choice;
        EXPECT_NEAR(model.box.GetSize().z, 12.7, 1e-4) << c.choice;
    }
}

TEST_F(Extrude2DCommand, DxfUnitsFromTheHeaderNeedNoQuestion)
{
    struct Case {
        const char* header;
        double side;
    } cases[] = {
        {"9\n$MEASUREMENT\n70\n1\n", 10.0},
        {"9\n$MEASUREMENT\n70\n0\n", 254.0},
        {"9\n$INSUNITS\n70\n4\n", 10.0},  // a millimetre drawing stays 1:1
        {"9\n$INSUNITS\n70\n1\n", 254.0},
        {"9\n$INSUNITS\n70\n5\n", 100.0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write("part.DXF", DxfSquare(10, c.header));
        UnitQuestionAnswer answer(0);
        platform().dimensionAnswers.push_back(3.0);
        prefs.SetBool("DisplayMM", true);
        ASSERT_TRUE(Run(path)) << c.header;
        EXPECT_EQ(answer.asked, 0) << c.header;
        const ExtrudedModel model = Model();
        EXPECT_NEAR(model.box.GetSize().x, c.side, 1e-3) << c.header;
        EXPECT_NEAR(model.box.GetSize().z, 3.0, 1e-5) << c.header;
        EXPECT_EQ(model.faces, 12u) << c.header;
    }
}

// A drawing that says its unit opens the question on the choice that shows its
// true size, and accepting that choice makes the part that size. The drawings
// are 120 x 80 mm, 2 x 1 in and 144 x 72 px (read at 72 px per inch).
TEST_F(Extrude2DCommand, AnSvgThatStatesItsUnitOffersItsTrueSize)
{
    struct Case {
        const char* name;
        const char* size;
        const char* rectangle;
        int offered;
        const wchar_t* shown;
        double width, depth;
    } cases[] = {
        {"mm.svg", R"(width="120mm" height="80mm" viewBox="0 0 120 80")", "M0 0 L120 0 L120 80 L0 80 Z", 0,
         L"File is MM: (120.00, 80.00 mm)", 120.0, 80.0},
        {"cm.svg", R"(width="12cm" height="8cm" viewBox="0 0 12 8")", "M0 0 L12 0 L12 8 L0 8 Z", 0,
         L"File is MM: (120.00, 80.00 mm)", 120.0, 80.0},
        {"inch.svg", R"(width="2in" height="1in" viewBox="0 0 2 1")", "M0 0 L2 0 L2 1 L0 1 Z", 1,
         L"File is Inch: (50.80, 25.40 mm)", 50.8, 25.4},
        {"px.svg", R"(width="144px" height="72px")", "M0 0 L144 0 L144 72 L0 72 Z", 1,
         L"File is Inch: (50.80, 25.40 mm)", 50.8, 25.4},
        // No unit said: the question opens on its first choice, as it always has.
        {"plain.svg", R"(width="144" height="72")", "M0 0 L144 0 L144 72 L0 72 Z", 0,
         L"File is MM: (2.00, 1.00 mm)", 2.0, 1.0},
    };
    prefs.SetBool("DisplayMM", true);
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.name, std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") +
                                                       c.size + R"(><path d=")" + c.rectangle + R"("/></svg>)");
        UnitQuestionAnswer answer(UnitQuestionAnswer::kAcceptOffered);
        platform().dimensionAnswers.push_back(4.0);
        ASSERT_TRUE(Run(path)) << c.name;
        ASSERT_EQ(answer.choices.size(), 2u) << c.name;
        EXPECT_EQ(answer.offered, c.offered) << c.name;
        EXPECT_EQ(answer.choices[static_cast<std::size_t>(c.offered)], c.shown) << c.name;
        const ExtrudedModel model = Model();
        EXPECT_NEAR(model.box.GetSize().x, c.width, 1e-3) << c.name;
        EXPECT_NEAR(model.box.GetSize().y, c.depth, 1e-3) << c.name;
        EXPECT_NEAR(model.box.min.y, 0.0, 1e-4) << c.name;
    }
}

TEST_F(Extrude2DCommand, NoClosedOutlineShowsWhichFileAndWhy)
{
    const std::string svg = dir.Write("lines.svg",
                                      R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0 L72 0"/></svg>)");
    EXPECT_FALSE(Run(svg));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"The SVG file contained no closed vectors.");
    EXPECT_EQ(platform().shown[0].title, L"SVG Error");

    platform().shown.clear();
    const std::string dxf = dir.Write("lines.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n"
                                                   "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n0\nENDSEC\n0\nEOF\n");
    EXPECT_FALSE(Run(dxf));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].title, L"DXF Error");
    EXPECT_EQ(platform().shown[0].message,
              L"The DXF file contained no closed vectors.\n" + ToWide(dxf) + L"\nLINE 27: Line error");
    EXPECT_EQ(doc()->GetGeometry(), nullptr);
}

// A drawing is made whole however many shapes it has, and one this computer
// cannot hold is refused naming the need, reading or extruding, and the
// document stays as it was: bars crossing 25,600 times, a panel of 9,000 holes.
TEST_F(Extrude2DCommand, DrawingsAreMadeWholeOrRefusedNamingTheNeed)
{
    std::string bars = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10000" height="10000">)";
    for (int i = 0; i < 80; ++i) {
        const std::string a = std::to_string(20 * i + 5), b = std::to_string(20 * i + 15);
        bars += "<path d=\"M-10 " + a + " L1700 " + a + " L1700 " + b + " L-10 " + b + " Z\"/>";
        bars += "<path d=\"M" + a + " -10 L" + b + " -10 L" + b + " 1700 L" + a + " 1700 Z\"/>";
    }
    const std::string svg = dir.Write("bars.svg", bars + "</svg>");
    const std::string dxf = dir.Write("panel.dxf", DxfPerforatedPanel(9000));
    {
        bv::ScopedComputerMemory small(48ull << 20);
        // The program itself is played small too: a sanitizer's shadow memory
        // alone comes near 48 MB, and the watch would stop the reading before
        // the estimate is asked.
        const bv::ScopedProcessMemory held(8ull << 20);
        const struct {
            std::string path;
            const wchar_t* need;
        } cases[] = {
            {svg, L" for its mesh; this computer has 48 MB, of which the program already holds 8 MB."},
            {dxf, L" to be read; this computer has 48 MB, of which the program already holds 8 MB."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            platform().shown.clear();
            UnitQuestionAnswer answer(0);
            platform().dimensionAnswers.push_back(5.0);
            EXPECT_FALSE(Run(c.path));
            platform().dimensionAnswers.clear();
            ASSERT_FALSE(platform().shown.empty());
            const auto& error = platform().shown.back();
            EXPECT_EQ(error.title, L"Error");
            EXPECT_NE(error.message.find(ToWide(c.path)), std::wstring::npos);
            EXPECT_EQ(doc()->GetGeometry(), nullptr);
            if (kAllocationsPadded && error.message.find(L"about to run out of memory") != std::wstring::npos)
                continue;
            EXPECT_NE(error.message.find(L"needs about "), std::wstring::npos) << ToUtf8(error.message);
            EXPECT_NE(error.message.find(c.need), std::wstring::npos) << ToUtf8(error.message);
        }
    }
    UnitQuestionAnswer answer(0);
    platform().dimensionAnswers.push_back(5.0);
    EXPECT_TRUE(Run(svg));
    EXPECT_GT(Model().faces, 0u);
}

// What the reading leaves out is told before the part is made, with how much;
// the user may stop there, the document unchanged, or make the part of the rest.
TEST_F(Extrude2DCommand, WhatTheDrawingLeavesOutIsToldBeforeThePartIsMade)
{
    const std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                             "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n10\n10\n0\n20\n10\n"
                             "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n"
                             "0\nTEXT\n8\n0\n10\n1\n20\n1\n1\nA\n0\nTEXT\n8\n0\n10\n2\n20\n1\n1\nB\n"
                             "0\nLINE\n8\n0\n10\n30\n20\n0\n11\n40\n21\n0\n0\nENDSEC\n0\nEOF\n";
    const std::string path = dir.Write("plate.dxf", text);
    platform().answers.push_back(false);
    EXPECT_FALSE(Run(path));
    ASSERT_EQ(platform().shown.size(), 1u);
    const auto& notice = platform().shown[0];
    EXPECT_TRUE(notice.question);
    for (const wchar_t* told : {L"Entities that could not be read (1):", L"Line error", L"2 TEXT",
                                L"Open lines or curves that close no outline: 1", L"Make the part from the rest"})
        EXPECT_NE(notice.message.find(told), std::wstring::npos) << ToUtf8(notice.message);
    EXPECT_TRUE(platform().dimensionsAsked.empty());
    EXPECT_EQ(doc()->GetGeometry(), nullptr);

    platform().dimensionAnswers.push_back(2.0);
    ASSERT_TRUE(Run(path));
    EXPECT_NEAR(Model().box.GetSize().x, 20.0, 1e-4);
}

// An outline drawn twice is made once, and the copy is named before the part is made.
TEST_F(Extrude2DCommand, ACopyOfAnOutlineIsNamedBeforeThePartIsMade)
{
    const std::string square = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n10\n10\n0\n20\n10\n";
    const std::string dxf = dir.Write("twice.dxf", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
                                                   "0\nSECTION\n2\nENTITIES\n" + square + square + "0\nENDSEC\n0\nEOF\n");
    const std::string svg = dir.Write("twice.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="144" height="72">)"
                                                   R"(<path d="M0 0 L144 0 L144 72 L0 72 Z"/><path d="M0 0 L144 0 L144 72 L0 72 Z"/></svg>)");
    for (const std::string& path : {dxf, svg}) {
        SCOPED_TRACE(path);
        platform().shown.clear();
        platform().answers.push_back(false);
        EXPECT_FALSE(Run(path));
        ASSERT_EQ(platform().shown.size(), 1u);
        EXPECT_NE(platform().shown[0].message.find(L"Outlines that repeat another, each kept once: 1"),
                  std::wstring::npos)
            << ToUtf8(platform().shown[0].message);
        EXPECT_EQ(doc()->GetGeometry(), nullptr);
    }
}

TEST_F(Extrude2DCommand, StopsLeavingTheDocumentAsItWas)
{
    const std::string path = dir.Write("plate.svg", SvgRectangle(144, 72));
    {
        // The thickness prompt cancelled.
        UnitQuestionAnswer answer(0);
        EXPECT_FALSE(Run(path));
        EXPECT_EQ(platform().dimensionsAsked.size(), 1u);
    }
    {
        // The unit question cancelled.
        UnitQuestionAnswer answer(-1);
        platform().dimensionAnswers.push_back(1.0);
        EXPECT_FALSE(Run(path));
        EXPECT_EQ(platform().dimensionsAsked.size(), 1u);
        platform().dimensionAnswers.clear();
    }
    platform().shown.clear();
    // No extension, an unknown one, an unreadable file.
    EXPECT_FALSE(Run(dir.Write("noextension", SvgRectangle(10, 10))));
    EXPECT_TRUE(platform().shown.empty());
    EXPECT_FALSE(Run(dir.Write("part.txt", "")));
    EXPECT_FALSE(Run(dir / "missing.dxf"));
    ASSERT_FALSE(platform().shown.empty());
    EXPECT_EQ(platform().shown.back().title, L"Error");
    EXPECT_NE(platform().shown.back().message.find(L"missing.dxf"), std::wstring::npos);
    EXPECT_EQ(doc()->GetGeometry(), nullptr);
    EXPECT_EQ(doc()->GetJob()->GetRetractHeight(), 77.0);
    EXPECT_FALSE(FindCommand("Extrude2D")->IsRunning());
}

// Each edge of the part as its uuid and its number of points.
std::vector<std::pair<std::string, int>> EdgeShapes(CBrenvikDoc* doc)
{
    std::vector<std::pair<std::string, int>> shapes;
    auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry());
    if (!model)
        return shapes;
    for (const auto& object : model->GetObjects())
        for (const PolygonEdge& edge : *object->GetEdges())
            shapes.emplace_back(edge.uuid, edge.polyline.Size());
    return shapes;
}

// Reopening a job finds the part's edges on its mesh again: the part must have
// those edges from the start, or every first reopening changes them (a job of
// a big drawing then grows past what can be opened) and the next changes
// nothing. Corners and curves, as in lettering.
TEST_F(Extrude2DCommand, ASavedPartReopensWithTheSameEdges)
{
    const std::string path = dir.Write("plate.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                                                    R"(<path d="M0 0 L200 0 L200 100 L0 100 Z"/>)"
                                                    R"(<path d="M20 20 L60 20 L40 80 Z"/>)"
                                                    R"(<circle cx="120" cy="50" r="30"/></svg>)");
    prefs.SetBool("DisplayMM", true);
    UnitQuestionAnswer answer(0);
    platform().dimensionAnswers.push_back(3.0);
    ASSERT_TRUE(Run(path));
    const auto made = EdgeShapes(doc());
    ASSERT_GE(made.size(), 6u);
    const std::wstring job = ToWide(dir / "plate.bvf");
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(SaveJobFile(*doc(), job)) << round;
        ASSERT_TRUE(LoadJobFile(*doc(), job)) << round;
        EXPECT_EQ(EdgeShapes(doc()), made) << round;
    }
}

// A site drawing in survey coordinates, 6 km out: its part is moved by whole
// metres to lie near the origin, with a word to the user, keeps an edge for
// each of its outlines, and its job's program zero is one a machine takes.
TEST_F(Extrude2DCommand, AFarDrawingIsMovedNearTheOriginAndTheUserIsTold)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                       "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n6000200.5\n20\n-300.25\n10\n6000260.5\n20\n-300.25\n"
                       "10\n6000260.5\n20\n-260.25\n10\n6000200.5\n20\n-260.25\n"
                       "0\nCIRCLE\n8\n0\n10\n6000230.5\n20\n-280.25\n30\n0\n40\n5\n0\nENDSEC\n0\nEOF\n";
    const std::string path = dir.Write("site.dxf", text);
    prefs.SetBool("DisplayMM", true);
    platform().dimensionAnswers.push_back(3.0);
    ASSERT_TRUE(Run(path));
    // The last word the user had, after the thickness prompt.
    ASSERT_FALSE(platform().shown.empty());
    const std::wstring& told = platform().shown.back().message;
    EXPECT_FALSE(platform().shown.back().question);
    for (const wchar_t* words : {L"6000201 mm from the origin", L"moved by (-6000000, 0) mm"})
        EXPECT_NE(told.find(words), std::wstring::npos) << ToUtf8(told);
    const ExtrudedModel model = Model();
    EXPECT_NEAR(model.box.min.x, 200.5, 1e-3);
    EXPECT_NEAR(model.box.min.y, -300.25, 1e-3);
    EXPECT_NEAR(model.box.GetSize().x, 60.0, 1e-3);
    EXPECT_EQ(model.loops.size(), 4u);  // the plate and its hole, at the top and the bottom
    const Point zero = doc()->GetJob()->GetProgramZero();
    EXPECT_LT(std::max(std::fabs(zero.x), std::fabs(zero.y)), 1000.0);
}

TEST_F(Extrude2DCommand, ReplaceKeepsTheJob)
{
    const std::string path = dir.Write("part.dxf", DxfSquare(10, "9\n$MEASUREMENT\n70\n1\n"));
    prefs.SetBool("DisplayMM", true);
    platform().dimensionAnswers.push_back(2.0);
    ASSERT_TRUE(Run(path, R"(, "replace": true)"));
    EXPECT_EQ(doc()->GetJob()->GetRetractHeight(), 77.0);
    const ExtrudedModel model = Model();
    EXPECT_TRUE(model.is2d);
    EXPECT_NEAR(model.box.GetSize().z, 2.0, 1e-5);
    // The stock is refitted around the new part.
    const BoundingBox stock = doc()->GetJob()->GetStock()->GetBoundingBox();
    EXPECT_LE(stock.min.x, 1e-6);
    EXPECT_GE(stock.max.x, 10.0 - 1e-6);
}

}  // namespace
