#pragma once
// Yes/no questions whose answer the user may ask to have remembered. The
// answer lives in the preferences under "dontask_" + the question's suffix:
// -1 nothing remembered (written on first use), 1 yes, 0 no. Which remembered
// values answer without asking, and which answers are remembered, depends on
// the kind of question. No toolkit needed.

#include <functional>
#include <optional>
#include <string>

class CPreferences;

// The toolkit's yes and no ids, which the questions answer.
constexpr int kAnswerYes = 5103;
constexpr int kAnswerNo = 5104;

enum class DontAskKind {
    Both,         // remembers either answer
    RememberYes,  // only a yes is ever remembered or honoured
    RememberNo,   // only a no is ever remembered or honoured
};

// The answer a stored value gives without asking, or nothing when the user must be asked.
std::optional<int> RememberedAnswer(DontAskKind kind, int stored);
// The value to store after the user answered, or nothing to store.
std::optional<int> AnswerToRemember(DontAskKind kind, int answer, bool dontAskAgain);

// Asks, when the stored answer does not decide, through `ask`, which shows the
// question and reports whether "Don't ask again" was ticked.
int AskRemembering(CPreferences& prefs, DontAskKind kind, const std::string& suffix,
                   const std::function<int(bool& dontAskAgain)>& ask);
