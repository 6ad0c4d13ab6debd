/*
 * Runs commands by name against the one document, turning failures into an error box and a
 * cancellation into a log line. A call passes the lookup, enabled, busy and closing checks before
 * its command runs; queued names take the same route later, once nothing is running. The first
 * GetInstance builds the controller, which loads the settings before it chooses the start material
 * from them. Changes are announced by marking the view and telling the main window, if there is
 * one.
 */
#include "Brenvik.h"

#include <stdexcept>

#include <spdlog/spdlog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "AppFolders.h"
#include "CommandStack.h"
#include "MainWindowHook.h"
#include "Materials.h"
#include "ReliefHooks.h"
#include "PreferenceStore.h"
#include "UserFolderCheck.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/Exception.h"
#include "bv/JsonArchive.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "TrText.h"
#include "view/ViewChanges.h"

namespace {

std::wstring FromNarrow(const char* text)
{
    wxString wide = wxString::FromUTF8(text);
    // Bytes that are not valid UTF-8 convert to an empty text, so they are read again in the
    // locale's encoding rather than losing the message.
    if (wide.empty() && text && *text)
        wide = wxString(text);
    return wide.ToStdWstring();
}

void ShowCommandError(const std::wstring& message, bool outOfMemory = false)
{
    wxMessageBox(CommandErrorText(message, outOfMemory), wxGetTranslation("Error"), wxOK | wxCENTRE, nullptr);
}

}  // namespace

std::wstring CommandErrorText(const std::wstring& message, bool outOfMemory)
{
    return Tr(outOfMemory ? "Memory Allocation Error: " : "Error: ") + message +
           Tr("\nProgram may be in an unstable state.\n") + Tr("Please exit and restart.\n");
}

void ShowCurrentExceptionError()
{
    // Rethrowing lets one list of handlers sort the exception by type; with no exception being
    // handled, the bare throw would terminate the program.
    try {
        throw;
    } catch (const std::length_error& e) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and drop
        // the memory wording.
        ShowCommandError(FromNarrow(e.what()), true);
    } catch (const std::exception& e) {
        ShowCommandError(FromNarrow(e.what()));
    } catch (const bv::Exception& e) {
        ShowCommandError(FromNarrow(e.what()));
    } catch (const json_archive_error& e) {
        ShowCommandError(e.message);
    } catch (const char* text) {
        ShowCommandError(FromNarrow(text));
    } catch (...) {
        ShowCommandError(L"");
    }
}

CBrenvik& CBrenvik::GetInstance()
{
    static CBrenvik controller;
    // Runs on each call, but only after construction has finished, so code reached from the
    // constructor cannot rely on the platform being registered.
    SetPlatform(&controller);
    return controller;
}

CBrenvik& GetController() { return CBrenvik::GetInstance(); }

CPreferenceStore& CBrenvik::GetPrefs()
{
    // Never deleted, so it stays usable while static objects, the controller among them, are
    // destroyed at exit.
    static CPreferenceStore* store = new CPreferenceStore;
    return *store;
}

CBrenvik::CBrenvik() : doc(std::make_shared<CBrenvikDoc>()), machineList(GetMachinesDir)
{
    CPreferenceStore& prefs = GetPrefs();
    SetPrefs(&prefs);
    LoadUserSettings(prefs);
    std::wstring material;
    prefs.GetString("Material", material);
    doc->SetMaterial(ChooseStartMaterial(material));
    InstallReliefHooks();
}

void LoadUserSettings(CPreferenceStore& prefs)
{
    const std::wstring dir = GetUserDataDir();
    // Only the user may read their settings and machines.
    CreateFolderIfMissing(dir, 0700);
    // Comes after the user's folder, because CreateFolderIfMissing does not make parents.
    CreateFolderIfMissing(GetMachinesDir(), 0700);
    prefs.Load(dir + L"config.json");
    // The user has been told; an error box at every later save would only repeat it.
    if (!CheckUserFolder(dir))
        prefs.KeepInMemory();
    prefs.SetDefaultStdString("MachineDefinitionUuid", "");
    prefs.SetDefaultString("Material", L"");
}

CBrenvik::~CBrenvik() = default;

bool CBrenvik::GetDisplayMM() const
{
    bool mm = false;
    ::GetPrefs().GetBool("DisplayMM", mm);
    return mm;
}

void CBrenvik::UpdateSetupPanel()
{
    // Told when the job changed, which the view shows too.
    MarkViewChanged();
    if (MainWindowHook* window = GetMainWindowHook())
        window->UpdateSetupPanel();
}

void CBrenvik::UpdateToolpathList()
{
    MarkViewChanged();
    if (MainWindowHook* window = GetMainWindowHook())
        window->UpdateToolpathList();
}

bool CBrenvik::RunCommand(std::string name)
{
    // Anything the command writes into these arguments is dropped on return.
    json_value args;
    return RunCommand(std::move(name), args);
}

bool CBrenvik::RunCommand(std::string name, json_value& args)
{
    CCAMCommand* command = ::FindCommand(name);
    if (!command || !command->IsEnabled())
        return false;
    // Counts blocking commands only, so any enabled command may start while just non-blocking ones
    // run.
    if (CountRunningCommands(true) > 0 && !command->AllowWhileBusy())
        return false;
    // Nothing starts on the way out.
    if (IsProgramClosing())
        return false;
    const CommandOnStack onStack;
    try {
        const bool result = command->Run(this, doc.get(), args);
        // Whatever the command changed is shown once the program waits again.
        MarkViewChanged();
        // Fetched after Run, since the command may have closed the window; in that case the answer
        // is false even if the command succeeded.
        MainWindowHook* window = GetMainWindowHook();
        if (window && window->IsBeingDestroyed())
            return false;
        if (window)
            window->UpdateUndoMenu();
        return result;
    } catch (const bv::progress_exception&) {
        // The user cancelled: that is no fault of the program.
        spdlog::info("Command {} cancelled", name);
    } catch (...) {
        ShowCurrentExceptionError();
    }
    return false;
}

void CBrenvik::QueueCommand(std::string name) { QueueCommand(std::move(name), json_value()); }

void CBrenvik::QueueCommand(std::string name, json_value args)
{
    if (!IsProgramClosing())
        queue.emplace_back(std::move(name), std::move(args));
}

void CBrenvik::RunQueuedCommands()
{
    if (IsProgramClosing())
        queue.clear();
    // Tested again before each entry, because a command just run may have left another one
    // running.
    while (!queue.empty() && !IsBusy(false)) {
        // Taken out before it runs: the command may queue more, which can move the vector's
        // storage, and a nested call must not find the same entry again. An entry that is refused
        // or fails is not retried.
        auto entry = std::move(queue.front());
        queue.erase(queue.begin());
        RunCommand(entry.first, entry.second);
    }
}

bool CBrenvik::IsBusy(bool blockingOnly) const { return CountRunningCommands(blockingOnly) > 0; }

bool CBrenvik::AnyCommandPreventsClose() const
{
    if (!IsBusy(false))
        return false;
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        CCAMCommand* command = GetCommandAt(i);
        // Both conditions must hold for the same command; an idle one that would prevent closing
        // does not count.
        if (command->IsRunning() && command->PreventsClose())
            return true;
    }
    return false;
}

CCAMCommand* CBrenvik::FindCommand(std::string name) const { return ::FindCommand(std::move(name)); }

void CBrenvik::NotifyAppClosing() { ::NotifyAppClosing(); }

std::string CBrenvik::ValidateCommand(std::string name) const
{
    if (!::FindCommand(name))
        throw bv::Exception("Command " + name + " cannot be validated.");
    return name;
}

bool CBrenvik::OfferToCommands(std::shared_ptr<CommandOffer> offer)
{
    return ::OfferToCommands(this, doc.get(), std::move(offer));
}

bool CBrenvik::DisableCommand(std::string name) { return ::DisableCommand(std::move(name)); }

void CBrenvik::EnableAllCommands() { ::EnableAllCommands(); }
