#pragma once
// Test doubles for application code: a platform whose questions are answered
// from a script and whose messages are recorded, and a fresh in-memory
// preference store per test.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Preferences.h"
#include "bv/dimension.h"
#include "camlib/NullPlatform.h"
#include "temp_dir.h"

class ScriptedPlatform : public NullPlatform {
public:
    struct Shown {
        std::wstring message, title;
        bool question;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;  // for YesNo; an empty script answers yes
    // For GetDimension, in millimetres; an empty script cancels.
    std::deque<double> dimensionAnswers;
    // Every GetDimension request: its prompt, the value offered and the limits.
    struct DimensionAsked {
        std::wstring prompt;
        Dimension initial;
        double minMM, maxMM, minInch, maxInch;
    };
    std::vector<DimensionAsked> dimensionsAsked;
    // When set, GetDimension is the controller's real prompt (recorded all the same).
    bool realDimensionPrompt = false;
    // For GetText: each answer replaces the text (OK); an empty script cancels.
    std::deque<std::wstring> textAnswers;
    struct TextAsked {
        std::wstring prompt, initial;
    };
    std::vector<TextAsked> textsAsked;
    bool GetText(std::wstring prompt, std::wstring& text) override
    {
        textsAsked.push_back({prompt, text});
        if (textAnswers.empty())
            return false;
        text = textAnswers.front();
        textAnswers.pop_front();
        return true;
    }

    // Recorded under the controller's title.
    void Error(std::wstring message) override { shown.push_back({message, L"Error", false}); }
    void Warning(std::wstring message) override { shown.push_back({message, L"Warning", false}); }
    void MessageBox(std::wstring message, std::wstring title) override { shown.push_back({message, title, false}); }
    bool GetDimension(std::wstring prompt, Dimension& value, double minMM, double maxMM, double minInch,
                      double maxInch) override;
    // When set, YesNo is the controller's real question box (recorded all the same).
    bool realQuestions = false;
    bool YesNo(std::wstring message, std::wstring title) override;
    // Scripted as YesNo; the real one is the controller's box with No the default.
    bool YesNoDefaultNo(std::wstring message, std::wstring title) override;

    // The one instance, registered with the program the first time it is asked for.
    static ScriptedPlatform& Get();
};

// Installs a fresh in-memory store and a cleared platform for each test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrefs(&prefs);
        ScriptedPlatform::Get().shown.clear();
        ScriptedPlatform::Get().answers.clear();
        ScriptedPlatform::Get().dimensionAnswers.clear();
        ScriptedPlatform::Get().dimensionsAsked.clear();
        ScriptedPlatform::Get().realDimensionPrompt = false;
        ScriptedPlatform::Get().realQuestions = false;
        ScriptedPlatform::Get().textAnswers.clear();
        ScriptedPlatform::Get().textsAsked.clear();
    }
    void TearDown() override { SetPrefs(nullptr); }

    ScriptedPlatform& platform() { return ScriptedPlatform::Get(); }
    MemoryPreferences prefs;
};


class CCAMCommand;

// Runs a command by name through the controller with the arguments given as
// JSON text, then lets the toolkit handle everything pending.
bool RunCommandJson(const std::string& name, const std::string& jsonArgs = "");
// Handles pending events until there are none left.
void PumpUntilIdle();
