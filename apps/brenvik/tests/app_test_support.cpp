/*
 * Answers questions from queues a test fills beforehand, or passes them to the controller's real
 * prompts when a flag is set, and records them either way. A command run by name goes through the
 * controller, and the events it leaves are pumped before its result is returned.
 */
#include "app_test_support.h"

#include "Brenvik.h"

#include "bv/dimension.h"
#include "camlib/GuiPlatform.h"

ScriptedPlatform& ScriptedPlatform::Get()
{
    static ScriptedPlatform platform;
    // A static's initialiser runs once, so later calls return the platform without registering it
    // again.
    static const bool registered = SetPlatform(&platform);
    (void)registered;
    return platform;
}

bool ScriptedPlatform::YesNo(std::wstring message, std::wstring title)
{
    shown.push_back({message, title, true});
    if (realQuestions)
        return CBrenvik::GetInstance().YesNo(message, title);
    if (answers.empty())
        return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedPlatform::YesNoDefaultNo(std::wstring message, std::wstring title)
{
    // The scripted path leaves the recording to YesNo, so a question is noted once; an empty
    // script answers yes here too.
    if (!realQuestions)
        return YesNo(std::move(message), std::move(title));
    shown.push_back({message, title, true});
    return CBrenvik::GetInstance().YesNoDefaultNo(message, title);
}

bool ScriptedPlatform::GetDimension(std::wstring prompt, Dimension& value, double minMM, double maxMM, double minInch,
                                    double maxInch)
{
    dimensionsAsked.push_back({prompt, value, minMM, maxMM, minInch, maxInch});
    if (realDimensionPrompt)
        return CBrenvik::GetInstance().GetDimension(prompt, value, minMM, maxMM, minInch, maxInch);
    shown.push_back({prompt, L"", true});
    if (dimensionAnswers.empty())
        return false;
    // The limits are recorded but not applied: a scripted 500 with maxMM 100 still gives 500 mm.
    value = Dimension::FromMM(dimensionAnswers.front());
    dimensionAnswers.pop_front();
    return true;
}

#include <wx/app.h>

#include "Brenvik.h"
#include "bv/json.h"

bool RunCommandJson(const std::string& name, const std::string& jsonArgs)
{
    json_value args;
    if (!jsonArgs.empty() && !args.Parse(jsonArgs)) {
        ADD_FAILURE() << "arguments are not JSON: " << jsonArgs;
        return false;
    }
    const bool result = CBrenvik::GetInstance().RunCommand(name, args);
    PumpUntilIdle();
    return result;
}

void PumpUntilIdle()
{
    // Handlers that keep queueing events would loop for ever; the cap stops after 1000 rounds.
    for (int guard = 0; guard < 1000 && (wxTheApp->Pending() || wxTheApp->HasPendingEvents()); ++guard) {
        // Dispatch waits for the toolkit's next event: with only the
        // application's own events queued it would wait for good.
        if (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
    }
    wxTheApp->ProcessIdle();
}
