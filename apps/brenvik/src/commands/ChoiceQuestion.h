#pragma once
// A question answered by choosing one row of a list, as the material and unit
// commands ask it; tests script the answer.

#include <functional>
#include <string>
#include <vector>

struct ChoiceQuestion {
    std::wstring message;
    std::wstring caption;
    std::vector<std::wstring> choices;
    int initial = 0;
    // Over the main window; otherwise without a parent.
    bool overMainWindow = false;
};

// The chosen row, or -1 when the user cancelled.
using ChoiceRunner = std::function<int(const ChoiceQuestion&)>;
void SetChoiceRunner(ChoiceRunner runner);  // empty: the real choice dialog
int AskChoice(const ChoiceQuestion& question);
