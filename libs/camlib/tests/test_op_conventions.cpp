// What every drilling, facing, stock-edge, contour and pocket operation does
// alike: registration, posting, copies, the needs-calculation flag and "enabled".
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OpContour.h"
#include "recording_output.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// Runs one set of checks over a table of operation types, so that they keep behaving alike. Make
// builds each one through the registry from a JSON object that holds only its type, which leaves
// the settings at their defaults. The tests then work through the common interface, and reach
// contours and step-down through AsMachineOp2D. The locale test stands apart: it creates a
// drilling and a facing operation by key and has to put the process-wide locale back before it
// checks anything.
struct Kind {
    const char* type;
    const char* defaults;
    // The text Post is expected to write after the word "Comment".
    const char* comment;
};

const Kind kKinds[] = {
    {"drilling", "drillingDefaults", "Drilling"},
    {"face", "faceDefaults", "Facing"},
    {"stockEdgePrep", "stockEdgePrepDefaults", "Stock Edge Prep"},
    {"contour", "contourDefaults", "Contour"},
};

// Registers on every call, so a test works alone or in any order, and repeated registration has to
// be harmless. The result can be null after a failed EXPECT, so callers assert it before use.
std::shared_ptr<CMachineOp> Make(const Kind& kind)
{
    RegisterMachineOps();
    json_value value = json_value::Object();
    value["type"].SetString(kind.type);
    auto op = CreateMachineOpFromJSON(value);
    EXPECT_TRUE(op) << kind.type;
    return op;
}

}  // namespace

TEST(OperationConventions, KeysAndCommentsWrittenOnlyWhenEnabledAndSelected)
{
    for (const Kind& kind : kKinds) {
        auto op = Make(kind);
        ASSERT_TRUE(op);
        EXPECT_STREQ(op->GetTypeKey(), kind.type);
        EXPECT_STREQ(op->GetDefaultsKey(), kind.defaults);
        EXPECT_TRUE(op->IsNotRoughing());
        EXPECT_FALSE(op->IsThreeD());
        // Bit 0 of the state is enabled and bit 1 is selected, so 0 to 3 covers the four
        // combinations and only 3 has both set.
        for (int state = 0; state < 4; ++state) {
            op->SetEnabled(state & 1);
            op->SetSelected(state & 2);
            RecordingOutput out;
            // Post reports success even when the operation is skipped; being disabled is not an
            // error.
            EXPECT_TRUE(op->Post(out, bv::progress::Create()));
            const bool written = !out.calls.empty() && out.calls[0] == std::string("Comment ") + kind.comment;
            EXPECT_EQ(written, state == 3) << kind.type << " state " << state;
        }
    }
}

TEST(OperationConventions, WhatMarksAnOperationForRecalculation)
{
    for (const Kind& kind : kKinds) {
        auto op = Make(kind);
        ASSERT_TRUE(op);
        // Sets the flag by hand, so no toolpath has to be generated to see which setters clear it.
        op->MarkCalculated();
        op->SetFeedrate(555.0);
        op->SetPlungeRate(111.0);
        op->SetRPM(12345);
        op->SetEnabled(false);
        op->SetSelected(false);
        EXPECT_FALSE(op->NeedsCalculation()) << kind.type;

        // 0.0005 mm lies below the smallest tolerance and is raised to 0.001 mm, which still
        // counts as a change.
        op->SetTolerance(Dimension::FromMM(0.0005));
        EXPECT_DOUBLE_EQ(op->GetTolerance().GetMM(), 0.001) << kind.type;
        EXPECT_TRUE(op->NeedsCalculation()) << kind.type;
        op->MarkCalculated();
        op->SetTool(MakeTestTool(2, 5.0));
        EXPECT_TRUE(op->NeedsCalculation()) << kind.type;
        // Setting a tool also takes over its speed, replacing the 12345 set above.
        EXPECT_EQ(op->GetRPM(), MakeTestTool(2, 5.0)->GetRPM());
        if (auto flat = AsMachineOp2D(op)) {
            flat->MarkCalculated();
            flat->AddContour(OpContour(RectOutlinef(0, 0, 10, 10)));
            EXPECT_TRUE(flat->NeedsCalculation()) << kind.type;
            // The flag is reset before each setter; otherwise the earlier change would hide one
            // that fails to invalidate.
            flat->MarkCalculated();
            flat->SetStepdown(Dimension::FromMM(1.0));
            EXPECT_TRUE(flat->NeedsCalculation()) << kind.type;
        }
        // A copy of a calculated operation is the same operation, not yet calculated.
        op->MarkCalculated();
        auto copy = op->Clone();
        EXPECT_EQ(copy->GetUUID(), op->GetUUID());
        EXPECT_TRUE(copy->NeedsCalculation()) << kind.type;
        // Compares pointers: the copy shares the tool object with its source.
        EXPECT_EQ(copy->GetTool(), op->GetTool());
        EXPECT_EQ(copy->GetRPM(), op->GetRPM());
    }
}

TEST(OperationConventions, EnabledIsStoredAsANumber)
{
    for (const Kind& kind : kKinds) {
        auto op = Make(kind);
        ASSERT_TRUE(op);
        for (bool enabled : {false, true}) {
            op->SetEnabled(enabled);
            const json_value value = op->ToJSON();
            // Starts at a value that is neither 0 nor 1, so a read that stores nothing cannot pass
            // as "disabled".
            double number = -1;
            EXPECT_TRUE(value.Get("enabled").GetDouble(number)) << kind.type;
            EXPECT_EQ(number, enabled ? 1.0 : 0.0);
            auto read = CreateMachineOpFromJSON(value);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->IsEnabled(), enabled) << kind.type;
        }
    }
}

TEST(OperationConventions, NamesAndJobFilesIgnoreACommaDecimalLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because later setlocale calls may overwrite the string the pointer refers
    // to.
    const std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so skipping here needs no clean-up.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not installed";
    // The C locale governs printf and strtod, the global C++ locale governs newly made streams;
    // both are switched so that either way of formatting would show a comma.
    const std::locale savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    RegisterMachineOps();
    auto drilling = CreateMachineOp("drilling");
    drilling->SetTool(MakeTestTool(1, 0.125, Dimension::kInch));
    const std::wstring name = drilling->GetDisplayName();
    auto face = AsMachineOp2D(CreateMachineOp("face"));
    face->SetStepdown(Dimension::FromMM(1.5));
    face->SetStepover(Dimension::FromMM(2.25));
    std::string text;
    face->ToJSON().Write(text);
    json_value parsed;
    const bool ok = parsed.Parse(text);
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // later tests in the comma locale. The C locale comes last because setting a named global C++
    // locale changes it too.
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(name, L"0.125 Drill");
    ASSERT_TRUE(ok) << text;
    // The text was written and parsed under the comma locale, so a comma in the file or a parse
    // that stops at the point would show up in these values.
    auto read = AsMachineOp2D(CreateMachineOpFromJSON(parsed));
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->GetStepdown().GetMM(), 1.5);
    EXPECT_DOUBLE_EQ(read->GetStepover().GetMM(), 2.25);
}
