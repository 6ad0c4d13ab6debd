// What both tool editors hold alike, run on each of them: the library's editor
// loaded from its resource and the code-built one the picker's Copy opens. A
// shape or cutting value past the one range a tool value has is refused on OK,
// naming the field and the range's end it passed, and the tool is left as it
// was; at its end it is kept.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Brenvik.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "dialog_driver.h"
#include "tool_dialog_support.h"

namespace {

class ToolEditorsGui : public ToolEditorTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        ToolEditorTest::SetUp();
        UseMachine("Limits", 50, 24000);
    }
    bool Library() const { return GetParam(); }
    bool Edit(const std::shared_ptr<CTool>& tool, std::function<void(wxDialog*)> script)
    {
        return Library() ? EditInLibraryEditor(tool, std::move(script)) : EditInCodeBuiltEditor(tool, std::move(script));
    }
    // The field's name in this editor's refusals.
    std::string NameOf(const EditorField& field) const
    {
        const char* own = Library() ? field.libraryName : field.codeBuiltName;
        return own ? own : field.label;
    }
};

TEST_P(ToolEditorsGui, AValuePastItsRangeIsRefusedWithThatRange)
{
    struct Case {
        const char* key;
        const char* text;
        const char* range;  // the range's top end as told; empty: accepted
    } cases[] = {
        {"toolNumber", "0", "'10000'"},
        {"toolNumber", "10001", "'10000'"},
        {"toolNumber", "10000", ""},
        {"diameter", "0", "'100.000'"},
        {"diameter", "110", "'100.000'"},
        {"diameter", "12", ""},
        {"shaftDiameter", "41", "'40.000'"},
        {"shaftDiameter", "40", ""},
        {"fluteLength", "250", "'200.000'"},
        // From the flutes' length up: flutes longer than the tool are refused.
        {"overallLength", "300", "'200.000'"},
        {"overallLength", "5", "'20.000' and '200.000'"},
        {"overallLength", "200", ""},
        // A depth per pass of 0 would never descend.
        {"depthPerPass", "0", "'50.000'"},
        {"depthPerPass", "51", "'50.000'"},
        {"depthPerPass", "50", ""},
    };
    for (const Case& c : cases) {
        const EditorField& field = EditorFieldOf(c.key);
        SCOPED_TRACE(fmt::format("{} {}", c.key, c.text));
        platform().shown.clear();
        ModalRecorder::Get().shown.clear();
        auto tool = MetricTool();
        std::string before;
        tool->ToJSON().Write(before);
        const bool ok = Edit(tool, [&](wxDialog* dialog) {
            TypeInEditor(dialog, field, c.text, Library());
            PressButton(dialog, wxID_OK);
            if (dialog->IsModal())
                PressButton(dialog, wxID_CANCEL);
        });
        std::vector<std::string> said;
        for (const auto& s : platform().shown)
            said.push_back(ToUtf8(s.message));
        for (const auto& s : ModalRecorder::Get().shown)
            said.push_back(ToUtf8(s.message));
        EXPECT_EQ(leftOpen, 0);
        if (!*c.range) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(said.empty()) << said.at(0);
            continue;
        }
        EXPECT_FALSE(ok);
        // One refusal, in the words of the check both editors share.
        ASSERT_EQ(said.size(), 1u) << said.at(0);
        EXPECT_NE(said[0].find(" must be "), std::string::npos) << said[0];
        // Named first; a value past the top is told the top end (a zero may
        // be told it must be above zero, and the overall length's lower end
        // follows the flutes).
        EXPECT_EQ(said[0].rfind(NameOf(field), 0), 0u) << said[0];
        if (std::stod(c.text) > 0)
            EXPECT_NE(said[0].find(c.range), std::string::npos) << said[0];
        std::string after;
        tool->ToJSON().Write(after);
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEditors, ToolEditorsGui, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Library" : "CodeBuilt";
                         });

}  // namespace
