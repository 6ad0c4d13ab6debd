// Remembered answers of yes/no questions: which stored values answer without
// asking, what each kind of question stores, and forgetting them.

#include <gtest/gtest.h>

#include <optional>

#include "Brenvik.h"
#include "DontAskAnswers.h"
#include "PreferenceStore.h"
#include "Preferences.h"
#include "dlgYesNoDontAsk.h"

namespace {

constexpr int kAsk = 0;
constexpr int kNothing = -99;  // the key keeps its value

struct Case {
    DontAskKind kind;
    std::optional<int> stored;  // nothing: the key does not exist yet
    int userAnswer;             // what the dialog would answer
    bool ticked;
    int expectedAnswer;
    int shown;        // 1 when the dialog is shown
    int storedAfter;  // the value afterwards
};

const Case kCases[] = {
    // First use creates the key with -1 and asks.
    {DontAskKind::Both, std::nullopt, kAnswerYes, false, kAnswerYes, 1, -1},
    {DontAskKind::RememberYes, std::nullopt, kAnswerYes, true, kAnswerYes, 1, 1},
    {DontAskKind::RememberNo, std::nullopt, kAnswerNo, true, kAnswerNo, 1, 0},
    // Both kinds of answer are remembered and honoured.
    {DontAskKind::Both, 5, kAnswerNo, false, kAnswerYes, 0, 5},
    {DontAskKind::Both, 0, kAnswerYes, false, kAnswerNo, 0, 0},
    {DontAskKind::Both, -7, kAnswerNo, true, kAnswerNo, 1, 0},
    {DontAskKind::Both, -1, kAnswerYes, true, kAnswerYes, 1, 1},
    // Only a yes counts.
    {DontAskKind::RememberYes, 1, kAnswerNo, false, kAnswerYes, 0, 1},
    {DontAskKind::RememberYes, 0, kAnswerYes, false, kAnswerYes, 1, 0},
    {DontAskKind::RememberYes, -1, kAnswerNo, true, kAnswerNo, 1, -1},
    // Only a no counts.
    {DontAskKind::RememberNo, 0, kAnswerYes, false, kAnswerNo, 0, 0},
    {DontAskKind::RememberNo, 1, kAnswerYes, true, kAnswerYes, 1, 1},
    {DontAskKind::RememberNo, 1, kAnswerNo, true, kAnswerNo, 1, 0},
    {DontAskKind::RememberNo, -1, kAnswerYes, false, kAnswerYes, 1, -1},
};

}  // namespace

TEST(DontAskAnswers, DecisionTable)
{
    int row = 0;
    for (const Case& c : kCases) {
        MemoryPreferences prefs;
        if (c.stored)
            prefs.SetInt("dontask_q", *c.stored);
        int shown = 0;
        const int answer = AskRemembering(prefs, c.kind, "q", [&](bool& ticked) {
            ++shown;
            ticked = c.ticked;
            return c.userAnswer;
        });
        EXPECT_EQ(answer, c.expectedAnswer) << "row " << row;
        EXPECT_EQ(shown, c.shown) << "row " << row;
        int after = kNothing;
        EXPECT_TRUE(prefs.GetInt("dontask_q", after)) << "row " << row;
        EXPECT_EQ(after, c.storedAfter) << "row " << row;
        ++row;
    }
}

TEST(DontAskAnswers, AnUnreadableValueAsks)
{
    MemoryPreferences prefs;
    prefs.SetString("dontask_q", L"yes");
    int shown = 0;
    EXPECT_EQ(AskRemembering(prefs, DontAskKind::Both, "q",
                             [&](bool&) {
                                 ++shown;
                                 return kAnswerNo;
                             }),
              kAnswerNo);
    EXPECT_EQ(shown, 1);
}

TEST(DontAskAnswers, ResetForgetsOnlyRememberedAnswers)
{
    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    prefs.SetInt("dontask_DPITooHigh", 1);
    prefs.SetInt("dontask_other", 0);
    prefs.SetInt("dontaskNot", 3);
    prefs.SetInt("keptSetting", 20);
    ResetDontAskAnswers();
    EXPECT_FALSE(prefs.HasKey("dontask_DPITooHigh"));
    EXPECT_FALSE(prefs.HasKey("dontask_other"));
    EXPECT_TRUE(prefs.HasKey("dontaskNot"));
    EXPECT_TRUE(prefs.HasKey("keptSetting"));
    prefs.Remove("dontaskNot");
    prefs.Remove("keptSetting");
}
