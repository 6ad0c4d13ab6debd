// An operation dialog's last-used values in the user's preferences.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "PreferenceStore.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/bvOp2D.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "camlib/bvOpWaterline.h"
#include "gui/OperationDefaultsPrefs.h"
#include "temp_dir.h"
#include "file_bytes.h"

namespace {

// The operation's JSON without its identity.
std::string SettingsText(const CMachineOp& op)
{
    json_value value = op.ToJSON();
    value.RemoveMember("uuid");
    std::string text;
    value.Write(text);
    return text;
}

}  // namespace

TEST(OperationDefaultsPrefs, SavedValuesComeBackUnderANewIdentity)
{
    CPreferenceStore prefs;
    auto saved = std::make_shared<bvOpPocket>();
    saved->SetStepover(Dimension::FromMM(2.5));
    ASSERT_TRUE(SaveOperationDefaults(*saved, prefs));
    EXPECT_TRUE(prefs.IsModified());

    auto loaded = std::make_shared<bvOpPocket>();
    ASSERT_NE(SettingsText(*loaded), SettingsText(*saved));
    LoadOperationDefaults(*loaded, prefs);
    EXPECT_EQ(SettingsText(*loaded), SettingsText(*saved));
    EXPECT_EQ(loaded->GetStepover().GetMM(), 2.5);
    EXPECT_NE(loaded->GetUUID(), saved->GetUUID());
    EXPECT_FALSE(loaded->GetUUID().empty());

    // Saving a changed operation replaces the kind's values.
    saved->SetStepover(Dimension::FromMM(3));
    SaveOperationDefaults(*saved, prefs);
    LoadOperationDefaults(*loaded, prefs);
    EXPECT_EQ(loaded->GetStepover().GetMM(), 3);
    // One wider than its tool, which the dialog never stores, is held to the tool's diameter.
    saved->SetStepover(Dimension::FromMM(4));
    SaveOperationDefaults(*saved, prefs);
    LoadOperationDefaults(*loaded, prefs);
    EXPECT_EQ(loaded->GetStepover().GetMM(), loaded->GetTool()->GetDiameterMM());
}

TEST(OperationDefaultsPrefs, AKindNeverSavedLeavesTheFileWithoutIt)
{
    TempDir dir;
    const std::string path = dir / "config.json";
    CPreferenceStore prefs;
    prefs.Load(ToWide(path));
    prefs.SetInt("RoughingPercent", 20);

    auto pocket = std::make_shared<bvOpPocket>();
    const std::string before = SettingsText(*pocket);
    LoadOperationDefaults(*pocket, prefs);
    EXPECT_EQ(SettingsText(*pocket), before);
    EXPECT_TRUE(prefs.IsModified());
    ASSERT_TRUE(prefs.Save());

    json_value file;
    ASSERT_TRUE(file.Parse(ReadAll(path)));
    EXPECT_TRUE(file.HasMember("GLOBAL_PREFS"));
    EXPECT_FALSE(file.HasMember("pocketDefaults"));
}

TEST(OperationDefaultsPrefs, EachKindKeepsItsValuesUnderItsOwnKey)
{
    // Every operation kind saves under the key of its class and leaves the
    // others alone.
    const std::pair<std::shared_ptr<CMachineOp>, std::string> kinds[] = {
        {std::make_shared<bvOpParallelFinish>(), "parallelFinishDefaults"},
        {std::make_shared<bvOpWaterline>(), "waterlineFinishDefaults"},
        {std::make_shared<bvOpDrilling>(), "drillingDefaults"},
        {std::make_shared<bvOpFace>(), "faceDefaults"},
        {std::make_shared<bvOpStockEdgePrep>(), "stockEdgePrepDefaults"},
        {std::make_shared<bvOpContour>(), "contourDefaults"},
        {std::make_shared<bvOpPocket>(), "pocketDefaults"},
        {std::make_shared<bvOpRough>(), "roughDefaults"},
        {std::make_shared<bvOpPencil>(), "pencilFinishDefaults"},
        {std::make_shared<bvOpFinish>(), "compositeFinishDefaults"},
        {std::make_shared<bvOp2D>(), "twoDFinishDefaults"},
    };
    CPreferenceStore prefs;
    int saved = 0;
    for (const auto& [op, key] : kinds) {
        EXPECT_EQ(std::string(op->GetDefaultsKey()), key);
        SaveOperationDefaults(*op, prefs);
        ++saved;
        EXPECT_EQ(prefs.SetModified().MemberCount(), saved) << key;
        EXPECT_TRUE(prefs.SetModified().Get(key).IsDefined()) << key;
    }
}
