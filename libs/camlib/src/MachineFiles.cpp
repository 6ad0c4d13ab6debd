#include "camlib/MachineFiles.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/platform/FileDelete.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"

namespace {

constexpr std::size_t kUuidLength = 64;
// A machine file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxMachineFileBytes = 1 << 20;

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::wstring WithSeparator(const std::wstring& folder)
{
    if (folder.empty() || folder.back() == L'/')
        return folder;
    return folder + L'/';
}

bool ReadMachineFile(const std::filesystem::path& file, MachineDefinition& machine)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxMachineFileBytes)
        return false;
    std::string text;
    if (!ReadFileToString(file.string(), text))
        return false;
    json_value value;
    if (!value.Parse(text))
        return false;
    return machine.FromJSON(value) && IsMachineUuid(machine.uuid);
}

}  // namespace

bool IsMachineUuid(const std::string& uuid)
{
    return uuid.size() == kUuidLength && std::all_of(uuid.begin(), uuid.end(), IsLowerHex);
}

std::wstring MachineFilePath(const std::wstring& folder, const std::string& uuid)
{
    if (!IsMachineUuid(uuid))
        return std::wstring();
    return WithSeparator(folder) + ToWide(uuid) + L".js";
}

bool SaveMachineFile(const std::wstring& folder, const MachineDefinition& machine)
{
    const std::wstring path = MachineFilePath(folder, machine.uuid);
    if (path.empty()) {
        spdlog::warn("Machine \"{}\" not saved: its uuid is not an identifier", machine.machineName);
        return false;
    }
    std::string text;
    machine.ToJSON().Write(text);
    return WriteStringToFile(path, text);
}

bool DeleteMachineFile(const std::wstring& folder, const std::string& uuid)
{
    const std::wstring path = MachineFilePath(folder, uuid);
    return !path.empty() && RemoveFile(path.c_str());
}

std::vector<MachineFile> ReadMachineFiles(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(ToUtf8(folder)), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->symlink_status(ec).type() == fs::file_type::regular)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::vector<MachineFile> machines;
    for (const fs::path& file : files) {
        MachineDefinition machine;
        if (ReadMachineFile(file, machine))
            machines.push_back({machine, ToWide(file.string())});
        else
            spdlog::warn("Machine file {} skipped: it is not a complete machine definition",
                         file.string());
    }
    return machines;
}

std::vector<MachineDefinition> ReadMachineFolder(const std::wstring& folder)
{
    std::vector<MachineDefinition> machines;
    for (MachineFile& file : ReadMachineFiles(folder))
        machines.push_back(std::move(file.machine));
    return machines;
}
