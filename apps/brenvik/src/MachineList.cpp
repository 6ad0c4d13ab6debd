#include "MachineList.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "AppFolders.h"
#include "bv/platform/FileDelete.h"
#include "bv/str.h"

namespace {

// Makes the folder, and its parent (the user data folder) when that is gone too.
bool MakeFolder(const std::wstring& dir)
{
    std::wstring trimmed = dir;
    while (!trimmed.empty() && trimmed.back() == L'/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind(L'/');
    if (slash != std::wstring::npos && slash > 0)
        CreateFolderIfMissing(trimmed.substr(0, slash + 1), 0700);
    return CreateFolderIfMissing(dir, 0700);
}

}  // namespace

MachineList::MachineList(std::function<std::wstring()> folder_) : folder(std::move(folder_)) {}

std::vector<MachineFile>& MachineList::Listed()
{
    if (!machines.empty())
        return machines;
    for (const MachineDefinition& preset : MachineDefinition::GetPresets())
        machines.push_back({preset, std::wstring()});
    const std::wstring dir = folder();
    // The list is also read while the view paints, where nothing could catch a
    // failure: a missing folder reads as empty and is made again.
    if (!MakeFolder(dir))
        spdlog::warn("The machines folder {} could not be made", ToUtf8(dir));
    for (MachineFile& file : ReadMachineFiles(dir))
        machines.push_back(std::move(file));
    return machines;
}

std::vector<MachineDefinition> MachineList::GetMachines()
{
    std::vector<MachineDefinition> copy;
    for (const MachineFile& entry : Listed())
        copy.push_back(entry.machine);
    return copy;
}

MachineDefinition MachineList::GetCurrent(const std::string& uuid)
{
    const std::vector<MachineFile>& listed = Listed();
    const auto chosen = std::find_if(listed.begin(), listed.end(),
                                     [&](const MachineFile& entry) { return entry.machine.uuid == uuid; });
    return chosen != listed.end() ? chosen->machine : listed.front().machine;
}

bool MachineList::Add(const MachineDefinition& machine)
{
    const std::wstring dir = folder();
    MakeFolder(dir);
    const bool saved = SaveMachineFile(dir, machine);
    MachineFile entry{machine, saved ? MachineFilePath(dir, machine.uuid) : std::wstring()};
    std::vector<MachineFile>& listed = Listed();
    const auto same = std::find_if(listed.begin(), listed.end(),
                                   [&](const MachineFile& e) { return e.machine.uuid == machine.uuid; });
    if (same == listed.end()) {
        listed.push_back(std::move(entry));
    } else {
        // Unsaved, the edit still belongs to the file it was read from.
        if (!saved)
            entry.path = same->path;
        *same = std::move(entry);
    }
    return saved;
}

void MachineList::Delete(const std::string& uuid)
{
    for (const MachineFile& entry : Listed())
        if (entry.machine.uuid == uuid && !entry.path.empty())
            RemoveFile(entry.path.c_str());
    machines.clear();
}
