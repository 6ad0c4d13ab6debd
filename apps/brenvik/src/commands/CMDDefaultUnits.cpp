/*
 * Asks for the display unit and stores the choice together with a flag that keeps later runs from
 * asking again.
 */
#include "CMDDefaultUnits.h"

#include <wx/intl.h>

#include "ChoiceQuestion.h"
#include "DisplayPreferences.h"
#include "Preferences.h"
#include "../TrText.h"

namespace {

constexpr const char* kAnsweredKey = "DID_SET_DEFAULT_UNITS";

}  // namespace

bool CCMDDefaultUnits::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    CPreferences& prefs = GetPrefs();
    // Gives the key a value on the first run, so the read below finds one.
    if (!prefs.HasKey(kAnsweredKey))
        prefs.SetBool(kAnsweredKey, false);
    bool answered = false;
    prefs.GetBool(kAnsweredKey, answered);
    if (answered)
        return true;
    ChoiceQuestion question;
    question.message = Tr("What units would you like to use?");
    question.caption = Tr("Select Units");
    question.choices = {Tr("MM"), Tr("Inch")};
    question.overMainWindow = true;
    const int row = AskChoice(question);
    // A dismissed question leaves the flag false, so the next run asks again.
    if (row < 0)
        return true;
    // Rows follow the order of `choices`: 0 is MM, 1 is Inch.
    SetDisplayMM(row == 0);
    prefs.SetBool(kAnsweredKey, true);
    return true;
}
