// Which row the tool picker starts on, and which tool the chosen row gives.

#include <gtest/gtest.h>

#include <memory>

#include "Brenvik.h"
#include "ToolPicker.h"
#include "brenvik/BrenvikDoc.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"

namespace {

// An inch end mill of that diameter, with the lengths a library keeps.
std::shared_ptr<CTool> Tool(double diameter, int number)
{
    auto tool = std::make_shared<CTool>();
    tool->SetDiameter(diameter);
    tool->SetToolNumber(number);
    tool->SetFluteLength(0.5);
    tool->SetShaftDiameter(0.25);
    tool->SetOverallLength(1.5);
    return tool;
}

// Answers the picker from a test: records the row it starts on, returns a row.
class PickerScript {
public:
    explicit PickerScript(int answer)
    {
        SetToolPickerDialog([this, answer](wxWindow*, int initial) {
            initialRow = initial;
            ++shown;
            return answer < -1 ? initial : answer;
        });
    }
    ~PickerScript() { SetToolPickerDialog(nullptr); }
    int initialRow = -2;
    int shown = 0;
};
constexpr int kKeepSelection = -2;

TEST(ToolPicker, StartsOnTheToolItselfThenAnEqualOneThenAnAddedOne)
{
    CToolLibrary library;
    auto first = Tool(0.25, 1);
    auto second = Tool(0.125, 2);
    ASSERT_TRUE(library.AddTool(first));
    ASSERT_TRUE(library.AddTool(second));
    ASSERT_TRUE(library.AddTool(second->Clone()));

    EXPECT_EQ(ToolPickerInitialRow(library, second), 1);
    EXPECT_EQ(ToolPickerInitialRow(library, library.GetTool(2)), 2);  // the object, not its equal
    EXPECT_EQ(ToolPickerInitialRow(library, Tool(0.125, 2)), 1);      // the first equal one
    EXPECT_EQ(library.GetCount(), 3);

    auto added = Tool(0.5, 7);
    EXPECT_EQ(ToolPickerInitialRow(library, added), 3);
    EXPECT_EQ(library.GetTool(3), added);

    EXPECT_EQ(ToolPickerInitialRow(library, nullptr), -1);
    EXPECT_EQ(ToolPickerInitialRow(library, Tool(0, 9)), -1);  // invalid: not added
    EXPECT_EQ(library.GetCount(), 4);

    EXPECT_EQ(ToolPickerResult(library, 0, added), first);
    EXPECT_EQ(ToolPickerResult(library, -1, added), added);
    EXPECT_EQ(ToolPickerResult(library, 4, added), added);
    EXPECT_EQ(ToolPickerResult(library, -1, nullptr), nullptr);
}

TEST(ToolPicker, TheControllerReturnsTheChosenRowOrTheGivenTool)
{
    CBrenvik& controller = CBrenvik::GetInstance();
    CToolLibrary& library = controller.GetDoc()->GetToolLibrary();
    const int before = library.GetCount();
    {
        PickerScript closed(-1);
        EXPECT_EQ(controller.SelectTool(nullptr), nullptr);
        EXPECT_EQ(closed.shown, 1);
        EXPECT_EQ(closed.initialRow, -1);
    }
    auto mine = Tool(0.3125, 42);
    {
        PickerScript kept(kKeepSelection);
        EXPECT_EQ(controller.ShowToolPicker(mine, nullptr), mine);
        EXPECT_EQ(kept.initialRow, before);
        EXPECT_EQ(library.GetTool(before), mine);
    }
    {
        PickerScript chosen(0);
        EXPECT_EQ(controller.SelectTool(mine), library.GetTool(0));
        EXPECT_EQ(chosen.initialRow, before);
    }
    library.Remove(before);
}

}  // namespace
