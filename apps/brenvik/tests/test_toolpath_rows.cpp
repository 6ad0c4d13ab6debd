#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolpathRows.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"

namespace {

std::shared_ptr<cam_setup> MakeSetup(const wchar_t* name, const std::vector<std::wstring>& ops)
{
    auto setup = std::make_shared<cam_setup>(name);
    for (const auto& text : ops) {
        auto op = CreateMachineOp("drilling");
        op->SetDescription(text);
        setup->AddOp(op);
    }
    return setup;
}

std::vector<std::wstring> Names(const cam_setup& setup)
{
    std::vector<std::wstring> out;
    for (const auto& op : setup.GetOps())
        out.push_back(op->GetDescription());
    return out;
}

// Three rows 20 pixels high from the top of the list.
std::vector<RowRect> Rows(int n)
{
    std::vector<RowRect> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({i * 20, 20});
    return rows;
}

// A drop of `source` at height y, as the list's button-up does it.
bool Drop(const SetupList& setups, int rowCount, int source, int y)
{
    return DropToolpath(setups, rowCount, source, DropTargetRow(Rows(rowCount), y, source));
}

using W = std::vector<std::wstring>;

TEST(ToolpathRows, RowsRunOnAcrossSetupsAndReadSetupThenDescription)
{
    const SetupList setups = {MakeSetup(L"Top Setup", {L"A", L"B"}), MakeSetup(L"Bottom Setup", {L"C"})};
    EXPECT_EQ(FindToolpathByRow(setups, 2)->GetDescription(), L"C");
    EXPECT_EQ(FindSetupOfRow(setups, 2), setups[1]);
    EXPECT_EQ(RowIndexInSetup(setups, 2), 0);
    EXPECT_EQ(RowIndexInSetup(setups, 1), 1);
    for (int stale : {-1, 3, 99}) {
        EXPECT_EQ(FindToolpathByRow(setups, stale), nullptr) << stale;
        EXPECT_EQ(FindSetupOfRow(setups, stale), nullptr) << stale;
        EXPECT_EQ(RowIndexInSetup(setups, stale), -1) << stale;
    }
    EXPECT_EQ(ToolpathRowText(*setups[0], *FindToolpathByRow(setups, 0)), L" [Top Setup]   A");
}

TEST(ToolpathRows, TheDropTargetIsBeforeOrAfterTheRowUnderThePointer)
{
    struct Case {
        int y, source, target;
    };
    const Case cases[] = {
        {25, 0, 1},   // upper half of row 1
        {35, 0, 2},   // lower half of row 1
        {30, 0, 1},   // exactly half way counts as the upper half
        {35, 1, 1},   // the source's own lower half stays before it
        {60, 0, -1},  // below the last row
        {-5, 2, -1},  // above the list
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropTargetRow(Rows(3), c.y, c.source), c.target) << "y " << c.y << " source " << c.source;
}

TEST(ToolpathRows, DropsInOneSetupMoveAsTheUserPointed)
{
    struct Case {
        const char* what;
        int source, y;
        W after;
    };
    const Case cases[] = {
        {"A on the lower half of B", 0, 35, {L"B", L"A", L"C"}},
        {"A on the upper half of B", 0, 25, {L"A", L"B", L"C"}},
        {"C on its own row", 2, 45, {L"A", L"B", L"C"}},
        {"C on the upper half of A", 2, 5, {L"C", L"A", L"B"}},
        {"B below the last row", 1, 70, {L"A", L"B", L"C"}},
        {"A on the lower half of C", 0, 55, {L"B", L"C", L"A"}},
    };
    for (const Case& c : cases) {
        const SetupList setups = {MakeSetup(L"Top Setup", {L"A", L"B", L"C"})};
        Drop(setups, 3, c.source, c.y);
        EXPECT_EQ(Names(*setups[0]), c.after) << c.what;
    }
}

TEST(ToolpathRows, AFlipJobMovesOnlyInsideTheDraggedRowsSetup)
{
    const SetupList setups = {MakeSetup(L"Top Setup", {L"A", L"B", L"C"}), MakeSetup(L"Bottom Setup", {L"D", L"E"})};
    // Row 1 on the upper half of row 3, the bottom setup's first row.
    EXPECT_TRUE(Drop(setups, 5, 1, 65));
    EXPECT_EQ(Names(*setups[0]), (W{L"A", L"C", L"B"}));
    EXPECT_EQ(Names(*setups[1]), (W{L"D", L"E"}));
    // Further down would leave the setup: nothing moves.
    EXPECT_FALSE(Drop(setups, 5, 0, 85));
    EXPECT_EQ(Names(*setups[0]), (W{L"A", L"C", L"B"}));
    EXPECT_EQ(Names(*setups[1]), (W{L"D", L"E"}));
    // The bottom setup's rows move among themselves.
    EXPECT_TRUE(Drop(setups, 5, 4, 65));
    EXPECT_EQ(Names(*setups[1]), (W{L"E", L"D"}));
    EXPECT_EQ(Names(*setups[0]), (W{L"A", L"C", L"B"}));
}

TEST(ToolpathRows, AStaleRowMovesNothing)
{
    const SetupList setups = {MakeSetup(L"Top Setup", {L"A", L"B"})};
    EXPECT_FALSE(MoveToolpath(setups, 5, 0));
    EXPECT_FALSE(MoveToolpath({}, 0, 2));
    EXPECT_EQ(Names(*setups[0]), (W{L"A", L"B"}));
}

}  // namespace
