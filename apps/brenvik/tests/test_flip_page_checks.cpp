// The quick-flip pages' read-and-check functions as tables: text typed into
// each length field, what OK reports and what reaches the members. The pages
// are made but not shown.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "Brenvik.h"
#include "app_test_support.h"
#include "bv/str.h"
#include "camlib/ToolBuilders.h"
#include "commands/dlgFlipOp2.h"
#include "commands/dlgFlipStock.h"
#include "hostile_numbers.h"
#include "typed_number_oracle.h"

namespace {

// The id must belong to a text control of the page, as the cast result is used unchecked.
// ChangeValue sends no text event, so the page learns of the text when ReadControls runs.
void ChangeFieldText(wxWindow* page, int id, const std::string& text)
{
    dynamic_cast<wxTextCtrl*>(page->FindWindow(id))->ChangeValue(text);
}

std::string FieldText(wxWindow* page, int id)
{
    return dynamic_cast<wxTextCtrl*>(page->FindWindow(id))->GetValue().utf8_string();
}

// Gives the page tests access to the messages recorded by the test platform, so that a refusal can
// be compared as text.
class FlipPageChecks : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
    }
    // Returns the messages recorded since the last call and empties the record, so each table row
    // sees its own messages. A second call for the same row would return nothing, which is why
    // callers keep the result.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const auto& shown : platform().shown)
            messages.push_back(ToUtf8(shown.message));
        platform().shown.clear();
        return messages;
    }
};

// One row of the stock table: the text goes into one field, and the others keep the values
// UpdateControls gave them.
struct LengthCase {
    bool mm;
    int field;
    std::string text;
    std::string message;  // empty: accepted
};

TEST_F(FlipPageChecks, StockLengths)
{
    const std::string widthMM = "Stock Width must be between '0.000' and '2000.000'";
    // The inch range is a limit of its own and not the converted one: 60 in is 1524 mm, less than
    // the 2000 mm allowed in millimetres.
    const std::string widthIn = "Stock Width must be between '0.0000' and '60.0000'";
    // The bounds themselves are accepted, as 0 and 2000 show, and the next step beyond is refused.
    // "1e999" is too large for a double and must be reported like any other value out of range.
    const LengthCase cases[] = {
        {true, 10004, "0", ""},
        {true, 10004, "2000", ""},
        {true, 10004, "", widthMM},  // no number is refused, named with its range
        {true, 10004, "2000.001", widthMM},
        {true, 10004, "-1", widthMM},
        {true, 10004, "1e999", widthMM},
        {true, 10005, "1e999", "Stock Height must be between '0.000' and '2000.000'"},
        {true, 10006, "2000.001", "Stock Thickness must be between '0.000' and '2000.000'"},
        {false, 10004, "60", ""},
        {false, 10004, "60.0001", widthIn},
        {false, 10006, "1e999", "Stock Thickness must be between '0.0000' and '60.0000'"},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.text << "' mm " << c.mm);
        dlgFlipStock page(nullptr, 10000, "Stock Dimensions");
        // Unit and sizes have to be set before UpdateControls, which writes them into the fields
        // in that unit.
        page.displayMM = c.mm;
        page.geometrySize = Point(100, 60, 20);
        page.stockSize = Point(10, 10, 10);  // smaller than the model: no complaint
        page.UpdateControls();
        // Field 10001 shows the model's size and is not an input. Nonsense in it must neither
        // cause a message nor change geometrySize, which is checked at the end.
        ChangeFieldText(&page, 10001, "abc");
        ChangeFieldText(&page, c.field, c.text);
        EXPECT_EQ(page.ReadControls(true), c.message.empty());
        const std::vector<std::string> messages = Messages();
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty());
            // An infinity or a NaN in one of the three sizes would carry into the sum, so one
            // check covers them all.
            EXPECT_TRUE(std::isfinite(page.stockSize.x + page.stockSize.y + page.stockSize.z));
        } else {
            // Comparing the whole list also proves that the bad field was reported once and no
            // other field was.
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
        }
        EXPECT_EQ(FieldText(&page, c.field), c.text);  // the user's text stays
        EXPECT_EQ(page.geometrySize, Point(100, 60, 20));
    }
}

TEST(FlipPages, StockSizesShowInTheInterfaceUnit)
{
    dlgFlipStock page(nullptr, 10000, "Stock Dimensions");
    page.displayMM = false;
    // 50.8 mm is 2 in and 25.4 mm is 1 in, so the fields show round numbers.
    page.geometrySize = Point(50.8, 0, 0);
    page.stockSize = Point(50.8, 25.4, 0);
    page.UpdateControls();
    EXPECT_EQ(FieldText(&page, 10001), "2.0000");
    EXPECT_EQ(FieldText(&page, 10004), "2.0000");
    EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(page.FindWindow(10003))->IsEditable());
    page.ReadControls(false);
    // The field shows 1.0000 in, which is read back as 25.4 mm: sizes stay in millimetres whatever
    // the display unit.
    EXPECT_NEAR(page.stockSize.y, 25.4, 1e-12);
}

// The operations page: which lengths are checked depends on the enable boxes;
// a missing tool of an enabled pass is reported before any length.
TEST_F(FlipPageChecks, OperationLengthsAndTools)
{
    struct Case {
        bool mm;
        bool face, edge;       // enable boxes
        // Whether the page is given a tool for the pass. Leaving it out matters only when that
        // pass is enabled.
        bool faceTool, edgeTool;
        int field;
        std::string text;
        std::string message;
    };
    // As with the stock, each unit has its own limit: 8 in is 203.2 mm, while the millimetre limit
    // is 200.
    const std::string offsetMM = "Bottom Offset must be between '0.000' and '200.000'";
    const Case cases[] = {
        {true, false, false, false, false, 10001, "0", ""},
        {true, false, false, false, false, 10001, "200", ""},
        {true, false, false, false, false, 10001, "200.001", offsetMM},
        {true, false, false, false, false, 10001, "-0.5", offsetMM},
        {true, false, false, false, false, 10001, "1e999", offsetMM},
        {false, false, false, false, false, 10001, "8", ""},
        {false, false, false, false, false, 10001, "8.0001", "Bottom Offset must be between '0.0000' and '8.0000'"},
        // A disabled pass's lengths are stored unchecked, its tool not asked for.
        {true, false, false, false, false, 10005, "999", ""},
        {true, false, false, false, false, 10007, "-3", ""},
        // They lay out the bottom stock, so they must still be numbers.
        {true, false, false, false, false, 10007, "nan", "Edge Distance must be between '0.000' and '200.000'"},
        {false, false, true, false, true, 10005, "", "Facing Depth must be between '0.0000' and '8.0000'"},
        {true, true, false, true, false, 10005, "200.001", "Facing Depth must be between '0.000' and '200.000'"},
        {true, true, false, true, false, 10005, "1e999", "Facing Depth must be between '0.000' and '200.000'"},
        {true, false, true, false, true, 10007, "1e999", "Edge Distance must be between '0.000' and '200.000'"},
        {true, false, true, false, true, 10008, "-1", "Edge Depth must be between '0.000' and '200.000'"},
        {false, false, true, false, true, 10008, "8.0001", "Edge Depth must be between '0.0000' and '8.0000'"},
        {true, true, true, false, false, 10001, "1e999", "No facing tool selected"},
        {true, true, true, true, false, 10001, "1e999", "No edge tool selected"},
        {true, false, true, true, false, 10001, "1", "No edge tool selected"},
        {true, true, false, false, true, 10001, "1", "No facing tool selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " '" << c.text << "' mm " << c.mm << " face " << c.face
                                        << " edge " << c.edge);
        dlgFlipOp2 page(nullptr, 10000, "Quick Flip Setup");
        page.displayMM = c.mm;
        // These lengths are inside the range in both units, so a refusal can come only from the
        // field under test or from a missing tool.
        page.geometryOffset = page.faceDepth = page.edgeDistance = 2;
        page.edgeDepth = 8;
        page.faceEnabled = c.face;
        page.edgeEnabled = c.edge;
        if (c.faceTool)
            page.faceTool = GetDefaultTool();
        if (c.edgeTool)
            page.edgeTool = GetDefaultTool();
        page.UpdateControls();
        ChangeFieldText(&page, c.field, c.text);
        EXPECT_EQ(page.ReadControls(true), c.message.empty());
        // At most one message appears per OK. With both passes enabled, no tools and an offset of
        // "1e999", only the facing tool is reported; with that tool present it is the edge tool,
        // and the offset still goes unmentioned.
        EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(FieldText(&page, c.field), c.text);
    }
}

// Every hostile text in each length of a disabled pass: a number is stored
// as typed, anything else is refused naming the field and its range.
TEST_F(FlipPageChecks, DisabledPassLengthsAreNumbersOrRefused)
{
    const struct {
        int field;
        const char* message;
    } fields[] = {{10005, "Facing Depth must be between '0.000' and '200.000'"},
                  {10007, "Edge Distance must be between '0.000' and '200.000'"},
                  {10008, "Edge Depth must be between '0.000' and '200.000'"}};
    for (const auto& f : fields)
        for (const HostileNumber& h : HostileNumbers()) {
            SCOPED_TRACE(testing::Message() << f.field << " " << h.label);
            dlgFlipOp2 page(nullptr, 10000, "Quick Flip Setup");
            // The display unit is left at the page's default, and the expected ranges are the
            // millimetre ones.
            page.geometryOffset = page.faceDepth = page.edgeDistance = 2;
            page.edgeDepth = 8;
            // With both passes off no tool is asked for and the range is not applied, so being a
            // number is the one condition left.
            page.faceEnabled = page.edgeEnabled = false;
            page.UpdateControls();
            ChangeFieldText(&page, f.field, h.text);
            const bool taken = page.ReadControls(true);
            // The page must agree with NoTypedNumber, which judges the text independently of it.
            EXPECT_EQ(taken, !NoTypedNumber(h.text));
            std::vector<std::string> ranges;
            for (const std::string& message : Messages())
                ranges.push_back(RangeLine(message));
            // A refusal must give exactly one range line, that of the field typed into; an
            // accepted text must give none.
            EXPECT_EQ(ranges, taken ? std::vector<std::string>{} : std::vector<std::string>{f.message});
            if (taken)
                for (double length : {page.faceDepth, page.edgeDistance, page.edgeDepth})
                    EXPECT_TRUE(std::isfinite(length));
        }
}

TEST(FlipPages, OperationLengthsAreHeldInMillimetres)
{
    dlgFlipOp2 page(nullptr, 10000, "Quick Flip Setup");
    page.displayMM = false;
    // In inches these are 25.4 / 25.4 = 1, 2.032 / 25.4 = 0.08 and 9.525 / 25.4 = 0.375, shown
    // with four decimals.
    page.geometryOffset = 25.4;
    page.faceDepth = page.edgeDistance = 2.032;
    page.edgeDepth = 9.525;
    page.faceEnabled = false;
    page.edgeEnabled = true;
    page.UpdateControls();
    EXPECT_EQ(FieldText(&page, 10001), "1.0000");
    EXPECT_EQ(FieldText(&page, 10005), "0.0800");
    EXPECT_EQ(FieldText(&page, 10008), "0.3750");
    // The two boxes are set differently on purpose: 10002 is the edge pass and 10003 the facing
    // pass, and swapping them would fail here.
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(page.FindWindow(10002))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(page.FindWindow(10003))->GetValue());
    ChangeFieldText(&page, 10005, "1");
    dynamic_cast<wxCheckBox*>(page.FindWindow(10003))->SetValue(true);
    // Facing is now enabled without a facing tool, which ReadControls(true) refuses in the table
    // above. With false the values are taken over without that check.
    EXPECT_TRUE(page.ReadControls(false));
    // The typed 1 is read as inches and kept as 25.4 mm.
    EXPECT_NEAR(page.faceDepth, 25.4, 1e-12);
    EXPECT_TRUE(page.faceEnabled);
}

}  // namespace
