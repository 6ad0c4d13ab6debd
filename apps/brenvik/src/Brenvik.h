#pragma once
// The application controller: one object for the whole run. It owns the
// document, stands for the application towards the machining library (it is the
// registered platform) and runs commands by name, now or through its queue.
// GUI thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Command.h"
#include "bv/json.h"
#include "camlib/NullPlatform.h"

class CBrenvikDoc;
class CPreferenceStore;

// The user-interaction callbacks answer as the console platform does until the
// application's own prompts replace them.
class CBrenvik : public NullPlatform {
public:
    // Makes the controller on first use; from then on it is the process's platform.
    static CBrenvik& GetInstance();
    // The process-wide preference store, made on first use and never destroyed.
    static CPreferenceStore& GetPrefs();

    CBrenvikDoc* GetDoc() const { return doc.get(); }
    // "DisplayMM"; inches when not stored.
    bool GetDisplayMM() const;
    void UpdateSetupPanel();
    void UpdateToolpathList();

    // True only when the command ran and its Run answered true. An unknown or
    // disabled command, or one that may not run while a blocking command runs,
    // answers false without a word; a failure is shown in one "Error" box.
    bool RunCommand(std::string name);
    bool RunCommand(std::string name, json_value& args);
    void QueueCommand(std::string name);
    void QueueCommand(std::string name, json_value args);
    // Runs the queued commands oldest first, also those queued meanwhile; while
    // any command runs the queue is left for a later call.
    void RunQueuedCommands();
    void ClearQueue() { queue.clear(); }
    std::size_t GetQueueLength() const { return queue.size(); }

    bool IsBusy(bool blockingOnly) const;
    bool AnyCommandPreventsClose() const;
    CCAMCommand* FindCommand(std::string name) const;
    void NotifyAppClosing();
    // The name when such a command is registered; bv::Exception otherwise.
    std::string ValidateCommand(std::string name) const;
    bool OfferToCommands(std::shared_ptr<CommandOffer> offer);
    bool DisableCommand(std::string name);
    void EnableAllCommands();

    CBrenvik(const CBrenvik&) = delete;
    CBrenvik& operator=(const CBrenvik&) = delete;
    ~CBrenvik() override;

private:
    CBrenvik();

    std::shared_ptr<CBrenvikDoc> doc;
    std::vector<std::pair<std::string, json_value>> queue;
};

CBrenvik& GetController();

// Makes the user's folders when missing, loads "config.json" into the store and
// fills in the controller's defaults.
void LoadUserSettings(CPreferenceStore& prefs);

// The text of the "Error" box for a failed command; the fixed pieces are translated one by one.
std::wstring CommandErrorText(const std::wstring& message, bool outOfMemory);

// Shows the "Error" box for the exception being handled; call it only inside a catch block.
void ShowCurrentExceptionError();
