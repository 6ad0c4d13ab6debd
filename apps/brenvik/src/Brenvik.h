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
#include "MachineList.h"
#include "bv/json.h"
#include "camlib/GuiPlatform.h"
#include "camlib/MaterialDefinition.h"

class CBrenvikDoc;
class CPreferenceStore;
class CTool;
class wxWindow;

class CBrenvik : public GuiPlatform {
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
    // The waiting commands with their arguments, oldest first.
    const std::vector<std::pair<std::string, json_value>>& GetQueue() const { return queue; }

    bool IsBusy(bool blockingOnly) const;
    bool AnyCommandPreventsClose() const;
    CCAMCommand* FindCommand(std::string name) const;
    void NotifyAppClosing();
    // The name when such a command is registered; bv::Exception otherwise.
    std::string ValidateCommand(std::string name) const;
    bool OfferToCommands(std::shared_ptr<CommandOffer> offer);
    bool DisableCommand(std::string name);
    void EnableAllCommands();

    // Machines and materials.
    std::vector<MachineDefinition> GetMachines();
    std::string GetCurrentMachineUuid() const;
    MachineDefinition GetCurrentMachine();
    void SetCurrentMachine(std::string uuid);
    // A machine file that cannot be written is reported; the machine stays
    // listed for this run.
    void AddMachine(MachineDefinition machine);
    void DeleteMachine(std::string uuid);
    const std::vector<MaterialDefinition>& GetMaterials() const;
    void SetCurrentMaterial(MaterialDefinition material);

    // The user's answers, asked in modal dialogs without a parent; lengths in
    // the interface unit. Numbers are shown and read with '.' in any locale.
    void Error(std::wstring message) override;
    void Warning(std::wstring message) override;
    void MessageBox(std::wstring message, std::wstring title) override;
    bool YesNo(std::wstring message, std::wstring title) override;
    bool YesNoDefaultNo(std::wstring message, std::wstring title) override;
    bool GetDouble(std::wstring prompt, double& value, double min, double max, std::wstring unitLabel) override;
    bool GetDimension(std::wstring prompt, Dimension& value, double minMM, double maxMM, double minInch,
                      double maxInch) override;
    bool GetLong(std::wstring prompt, int& value, int min, int max) override;
    bool GetText(std::wstring prompt, std::wstring& text) override;
    bool ShowWebPage(std::string url, std::wstring title, bool modal, int width, int height) override;
    std::shared_ptr<CTool> SelectTool(std::shared_ptr<CTool> tool) override;
    // The tool of the row the user chose in the document's tool library, or the
    // given tool. A valid tool not in the library is added (not saved) so that
    // it can be shown selected.
    std::shared_ptr<CTool> ShowToolPicker(std::shared_ptr<CTool> tool, wxWindow* parent);
    // As GetDimension, with the value held in millimetres.
    bool GetLengthMM(std::wstring prompt, double& valueMM, double minMM, double maxMM, double minInch,
                     double maxInch);

    CBrenvik(const CBrenvik&) = delete;
    CBrenvik& operator=(const CBrenvik&) = delete;
    ~CBrenvik() override;

private:
    CBrenvik();

    std::shared_ptr<CBrenvikDoc> doc;
    std::vector<std::pair<std::string, json_value>> queue;
    MachineList machineList;
};

CBrenvik& GetController();

// Makes the user's folders when missing, loads "config.json" into the store and
// fills in the controller's defaults. When nothing can be saved in the user's
// folder the user is told and the store keeps its settings in memory only.
void LoadUserSettings(CPreferenceStore& prefs);

// The text of the "Error" box for a failed command; the fixed pieces are translated one by one.
std::wstring CommandErrorText(const std::wstring& message, bool outOfMemory);

// Shows the "Error" box for the exception being handled; call it only inside a catch block.
void ShowCurrentExceptionError();
