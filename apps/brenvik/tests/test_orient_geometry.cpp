// "orientgeometry": the first guess, the picks and flips answered by a script
// standing in for the dialog, the turns' progress windows, and what the
// document keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <string>

#include <wx/busyinfo.h>

#include "ProgressWindow.h"
#include "bv/testing/PolledBarEndHook.h"
#include "dialog_driver.h"
#include "progress_window_clicks.h"
#include "brenvik/EventWatcher.h"
#include "bv/Exception.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "brenvik/ReliefModel.h"
#include "commands/CMDOrientGeometry.h"
#include "commands/OrientChoice.h"
#include "place_part_fixtures.h"

namespace {

struct DocumentEars : CEventWatcher {
    void OnGeometryChanged() override { ++geometry; }
    void OnStockChanged(std::shared_ptr<CStock>) override { ++stock; }
    int geometry = 0, stock = 0;
};

// What the stand-in dialog saw; it outlives the view, which the command destroys.
struct OrientScript {
    std::deque<std::function<void(CCMDOrientGeometry&)>> steps;
    std::vector<int> codesShown;
    std::vector<std::wstring> busyTexts;
    bool closed = false;
};

class ScriptedOrientView : public OrientView {
public:
    ScriptedOrientView(CCMDOrientGeometry& command, std::shared_ptr<OrientScript> script)
        : command(command), script(std::move(script))
    {
    }
    void ShowSizes(CBrenvikDoc*) override { script->codesShown.push_back(command.GetOrientation()); }
    bool IsShown() const override { return shown; }
    // Each round of the command's loop plays one step; an empty script presses OK.
    void WaitForEvents() override
    {
        if (script->steps.empty()) {
            shown = false;
            return;
        }
        auto step = std::move(script->steps.front());
        script->steps.pop_front();
        step(command);
    }
    std::unique_ptr<wxBusyInfo> ShowBusy(const wxString& text) override
    {
        script->busyTexts.push_back(text.ToStdWstring());
        return nullptr;
    }
    void Close() override { script->closed = true; }

private:
    CCMDOrientGeometry& command;
    std::shared_ptr<OrientScript> script;
    bool shown = true;
};

class OrientGeometry : public PlacePartDoc {
protected:
    void SetUp() override
    {
        PlacePartDoc::SetUp();
        SetOrientViewFactory([this](CCMDOrientGeometry& command) {
            return std::make_unique<ScriptedOrientView>(command, script);
        });
    }
    void TearDown() override
    {
        SetOrientViewFactory({});
        PlacePartDoc::TearDown();
    }
    CCMDOrientGeometry& Command() { return *dynamic_cast<CCMDOrientGeometry*>(FindCommand("orientgeometry")); }
    void Pick(int code)
    {
        script->steps.push_back([code](CCMDOrientGeometry& c) { c.SelectOrientation(code); });
    }
    void Flip()
    {
        script->steps.push_back([](CCMDOrientGeometry& c) { c.Flip(); });
    }

    std::shared_ptr<OrientScript> script = std::make_shared<OrientScript>();
};

TEST(OrientChoice, FirstGuessFromTheProportions)
{
    struct Case {
        Point size;
        int code;
        const char* why;
    };
    const Case cases[] = {
        {{100, 50, 20}, kOrientTop, "lower than long and wide"},
        {{20, 50, 100}, kOrientLeft, "tall, longer in Y: laid on its left side"},
        {{50, 20, 100}, kOrientFront, "tall, longer in X: laid on its front"},
        {{100, 50, 100}, kOrientFront, "as high as long: keeping needs both ratios above 1"},
        {{100, 100, 100}, kOrientFront, "a cube is turned"},
        {{50, 50, 100}, kOrientFront, "equal X and Y, taller"},
        {{0, 0, 0}, kOrientFront, "not-a-number ratios never keep the side"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuessOrientation(BoundingBox(Point(0, 0, 0), c.size)), c.code) << c.why;
}

TEST(OrientChoice, FlipSwapsThePairs)
{
    const int partner[] = {1, 0, 3, 2, 5, 4};
    for (int code = 0; code < kOrientationCount; ++code) {
        EXPECT_EQ(FlipOrientation(code), partner[code]);
        EXPECT_EQ(FlipOrientation(FlipOrientation(code)), code);
    }
    EXPECT_STREQ(OrientationControlName(kOrientLeft), "idLeft");
    EXPECT_STREQ(OrientationControlName(kOrientFront), "idFront");
}

TEST_F(OrientGeometry, EverySideComesUpWithOneSignConvention)
{
    struct Case {
        int code;
        Point side;
    };
    const Case cases[] = {{kOrientBottom, {0, 0, -1}}, {kOrientFront, {0, -1, 0}}, {kOrientBack, {0, 1, 0}},
                          {kOrientLeft, {-1, 0, 0}},   {kOrientRight, {1, 0, 0}},  {kOrientTop, {0, 0, 1}}};
    for (const Case& c : cases) {
        const auto model = LoadBoxWithBump(Point(40, 30, 20), c.side);
        const auto turned = std::dynamic_pointer_cast<CPolygonModel2>(OrientedCopy(*model, c.code));
        ASSERT_TRUE(turned);
        EXPECT_TRUE(BumpIsOnTop(*turned)) << "code " << c.code;
        EXPECT_EQ(BumpIsOnTop(*model), c.code == kOrientTop) << "the saved part is never turned " << c.code;
        for (const auto& object : turned->GetObjects())
            EXPECT_TRUE(IsClosedMesh(*object)) << "code " << c.code;
    }
}

// Turning a mesh of millions of triangles takes seconds: the turn hears a
// Cancel as it goes, and the loaded part stays as it was.
TEST_F(OrientGeometry, TheTurnOfAMeshHearsACancel)
{
    const auto model = LoadBoxWithBump(Point(40, 30, 20), Point(0, -1, 0));
    const auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_THROW(OrientedCopy(*model, kOrientFront, progress.get()), bv::progress_exception);
    EXPECT_FALSE(BumpIsOnTop(*model));
    EXPECT_TRUE(BumpIsOnTop(*std::dynamic_pointer_cast<CPolygonModel2>(OrientedCopy(*model, kOrientFront))));
}

TEST_F(OrientGeometry, AFlatPartKeepsItsSideUncopiedAndItsStockItsMargins)
{
    const auto loaded = Load({BoxMesh(Point(0, 0, 0), Point(100, 50, 20))});
    doc->GetJob()->SetStock(std::make_shared<CRectStock>(BoundingBox(Point(-5, -5, -5), Point(200, 200, 200))));
    ASSERT_TRUE(RunCommandJson("orientgeometry", R"({"fileUnitsFixed": true})"));

    EXPECT_EQ(script->codesShown.front(), kOrientTop);
    ASSERT_NE(Model(), nullptr);
    // A copy of a large part would cost seconds before the dialog shows.
    EXPECT_EQ(Model(), loaded) << "the loaded part itself, as nothing turns it";
    EXPECT_TRUE(SameTriangles(*Model()->GetObject(0), *loaded->GetObject(0))) << "nothing turned";
    EXPECT_EQ(doc->GetJob()->GetStock()->GetBoundingBox(), BoundingBox(Point(-5, -5, -5), Point(200, 200, 200)))
        << "the stock around the part keeps its margins";
    EXPECT_EQ(doc->GetUndoCount(), 0u) << "the loaded side needs no undo";
    EXPECT_TRUE(script->closed);
    EXPECT_FALSE(Command().IsRunning());
}

TEST_F(OrientGeometry, EveryPickTurnsTheLoadedPartAfresh)
{
    const auto loaded = Load({BoxMesh(Point(0, 0, 0), Point(20, 50, 100))});
    Pick(kOrientFront);
    Pick(kOrientBack);
    DocumentEars ears;
    ASSERT_TRUE(RunCommandJson("orientgeometry"));
    EXPECT_EQ(ears.geometry, 3) << "the guess and two picks, once each";
    EXPECT_EQ(ears.stock, 3);

    EXPECT_EQ(script->codesShown, (std::vector<int>{kOrientLeft, kOrientLeft, kOrientFront, kOrientBack}))
        << "the guess is shown, then each pick";
    EXPECT_TRUE(script->busyTexts.empty()) << "each turn has its progress window, not a notice without Cancel";
    auto expected = std::dynamic_pointer_cast<CPolygonModel2>(loaded->Clone());
    expected->RotateX(loaded->GetBoundingBox(false).GetCenter(), -90.0);
    EXPECT_EQ(LargestCornerDistance(*Model(), *expected), 0.0) << "one -90 turn of the loaded part, not 180 more";
    EXPECT_TRUE(IsClosedMesh(*Model()->GetObject(0)));
    EXPECT_EQ(doc->GetJob()->GetStock()->GetBoundingBox(), Model()->GetBoundingBox(true));
}

// A window whose Cancel is pressed before its first update.
class CancelledWindow : public ProgressWindow {
public:
    explicit CancelledWindow(int& made) { ++made; }
    bool Update(int, const std::wstring&) override { return false; }
    bool IsShown() const override { return true; }
    void Repaint() override {}
};

// A guess that turns the part turns it as an open makes a part, behind a
// progress window: a Cancel there keeps the side it was loaded on, the loaded
// part itself, with nothing to undo.
TEST_F(OrientGeometry, ACancelledFirstTurnKeepsTheLoadedSide)
{
    const auto loaded = Load({BoxMesh(Point(0, 0, 0), Point(20, 50, 100))});
    int windows = 0;
    SetProgressWindowFactory([&windows](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
        return std::make_unique<CancelledWindow>(windows);
    });
    DocumentEars ears;
    const bool ran = RunCommandJson("orientgeometry");
    SetProgressWindowFactory(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(Command().GetOrientation(), kOrientTop);
    EXPECT_EQ(script->codesShown.back(), kOrientTop);
    EXPECT_EQ(Model(), loaded);
    EXPECT_EQ(ears.geometry, 1);
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

// A pick that turns the part turns it as the guess does, behind a progress
// window: a Cancel clicked in the real window after the turn has ended keeps
// the side shown before, and the dialog shows that side again.
TEST_F(OrientGeometry, ACancelledPickKeepsTheSideShownBefore)
{
    Load({BoxMesh(Point(0, 0, 0), Point(20, 50, 100))});
    std::shared_ptr<CGeometry> afterGuess;
    script->steps.push_back([&](CCMDOrientGeometry&) { afterGuess = doc->GetGeometry(); });
    Pick(kOrientFront);
    int lastAnswers = 0;
    bool heard = false;
    bv::BeforeTheLastAnswer() = [&] {
        // The guess's window, then the pick's.
        if (wxGenericProgressDialog* window = ShownProgressDialog("Orienting Geometry"); window && ++lastAnswers == 2)
            heard = ClickCancel(window);
    };
    DocumentEars ears;
    const bool ran = RunCommandJson("orientgeometry");
    bv::BeforeTheLastAnswer() = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(lastAnswers, 2);
    EXPECT_TRUE(heard) << "the pick's window took the click";
    EXPECT_EQ(Command().GetOrientation(), kOrientLeft);
    EXPECT_EQ(script->codesShown, (std::vector<int>{kOrientLeft, kOrientLeft, kOrientLeft}));
    EXPECT_EQ(doc->GetGeometry(), afterGuess);
    EXPECT_EQ(ears.geometry, 1) << "only the guess was placed";
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    PumpUntilIdleAndDeleted();
    EXPECT_EQ(ShownProgressDialog("Orienting Geometry"), nullptr);
}

TEST_F(OrientGeometry, FlipTwiceComesBackAndOkLeavesOneUndoStep)
{
    const auto loaded = Load({BoxMesh(Point(0, 0, 0), Point(50, 20, 100))});
    const auto loadedStock = doc->GetJob()->GetStock();
    std::shared_ptr<CGeometry> afterGuess;
    script->steps.push_back([&](CCMDOrientGeometry&) { afterGuess = doc->GetGeometry(); });
    Flip();
    script->steps.push_back([](CCMDOrientGeometry& c) { EXPECT_EQ(c.GetOrientation(), kOrientBack); });
    Flip();
    ASSERT_TRUE(RunCommandJson("orientgeometry"));

    EXPECT_EQ(Command().GetOrientation(), kOrientFront);
    const auto guessed = std::dynamic_pointer_cast<CPolygonModel2>(afterGuess);
    ASSERT_TRUE(guessed);
    EXPECT_EQ(LargestCornerDistance(*Model(), *guessed), 0.0);
    ASSERT_EQ(doc->GetUndoCount(), 1u);
    EXPECT_EQ(doc->GetUndoRecord(0)->GetName(), L"Orient Geometry");

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetGeometry(), loaded) << "the loaded part itself, never changed";
    EXPECT_EQ(doc->GetJob()->GetStock(), loadedStock);
}

TEST_F(OrientGeometry, ReliefsAndEmptyDocumentsAreLeftAlone)
{
    auto relief = std::make_shared<bvReliefModel>();
    doc->SetGeometry(relief);
    json_value args;
    EXPECT_TRUE(Command().Run(&CBrenvik::GetInstance(), doc, args));
    EXPECT_EQ(doc->GetGeometry(), relief);
    EXPECT_TRUE(script->codesShown.empty()) << "no dialog";
    EXPECT_FALSE(Command().IsRunning());
    EXPECT_FALSE(Command().EnabledForRelief());
}

TEST_F(OrientGeometry, ClosingTheApplicationEndsTheLoopWithFalse)
{
    Load({BoxMesh(Point(0, 0, 0), Point(100, 50, 20))});
    script->steps.push_back([](CCMDOrientGeometry& c) { c.OnAppClosing(); });
    json_value args;
    EXPECT_FALSE(Command().Run(&CBrenvik::GetInstance(), doc, args));
    EXPECT_FALSE(Command().IsRunning());
    EXPECT_EQ(doc->GetUndoCount(), 0u);
}

TEST_F(OrientGeometry, ADialogThatCannotStartEndsTheCommand)
{
    Load({BoxMesh(Point(0, 0, 0), Point(100, 50, 20))});
    SetOrientViewFactory([](CCMDOrientGeometry&) -> std::unique_ptr<OrientView> {
        throw bv::Exception("The dialog resource ORIENT_DIALOG has no control idFlip");
    });
    json_value args;
    EXPECT_THROW(Command().Run(&CBrenvik::GetInstance(), doc, args), bv::Exception);
    EXPECT_FALSE(Command().IsRunning()) << "later commands are not refused";
}

}  // namespace
