/*
 * Decides whether a yes/no question has to be shown and whether its answer is kept. AskRemembering
 * reads the stored number, lets RememberedAnswer judge it, calls the given function only when that
 * yields nothing, and stores what AnswerToRemember allows.
 */
#include "DontAskAnswers.h"

#include "PreferenceStore.h"
#include "Preferences.h"

std::optional<int> RememberedAnswer(DontAskKind kind, int stored)
{
    switch (kind) {
    case DontAskKind::Both:
        if (stored > 0)
            return kAnswerYes;
        if (stored == 0)
            return kAnswerNo;
        return std::nullopt;
    case DontAskKind::RememberYes:
        // A stored 0 does not count for this kind, so the user is asked again.
        return stored > 0 ? std::optional<int>(kAnswerYes) : std::nullopt;
    case DontAskKind::RememberNo:
        return stored == 0 ? std::optional<int>(kAnswerNo) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> AnswerToRemember(DontAskKind kind, int answer, bool dontAskAgain)
{
    if (!dontAskAgain)
        return std::nullopt;
    const bool yes = answer == kAnswerYes;
    if (kind == DontAskKind::RememberYes && !yes)
        return std::nullopt;
    if (kind == DontAskKind::RememberNo && yes)
        return std::nullopt;
    return yes ? 1 : 0;
}

int AskRemembering(CPreferences& prefs, DontAskKind kind, const std::string& suffix,
                   const std::function<int(bool& dontAskAgain)>& ask)
{
    const std::string key = CPreferenceStore::DontAskPrefix() + suffix;
    // Minus one is neither above zero nor zero, so RememberedAnswer finds no answer in it for any
    // kind.
    prefs.SetDefaultInt(key, -1);
    int stored = -1;
    prefs.GetInt(key, stored);
    if (const auto answer = RememberedAnswer(kind, stored))
        return *answer;
    bool dontAskAgain = false;
    // Any result other than yes, such as a cancel, counts as no.
    const int answer = ask(dontAskAgain) == kAnswerYes ? kAnswerYes : kAnswerNo;
    if (const auto remembered = AnswerToRemember(kind, answer, dontAskAgain))
        prefs.SetInt(key, *remembered);
    return answer;
}
