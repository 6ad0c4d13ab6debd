/*
 * Keeps machine definitions on disk as one JSON file per machine, named after the machine's uuid.
 * Saving and deleting both derive the path from the uuid, so a malformed uuid stops them before
 * the disk is touched. Reading goes the other way: it lists the folder, passes each regular file
 * through size, parse, uuid and range checks, and logs and skips those that fail, so one bad file
 * doesn't hide the rest.
 */
#include "camlib/MachineFiles.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/platform/FileDelete.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MachineLimits.h"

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
    // An empty folder stays empty, so the path remains relative; adding a slash would point it at
    // the root.
    if (folder.empty() || folder.back() == L'/')
        return folder;
    return folder + L'/';
}

// Null when the file holds a usable machine, else why it does not.
const char* ReadMachineFile(const std::filesystem::path& file, MachineDefinition& machine)
{
    constexpr const char* kIncomplete = "it is not a complete machine definition";
    std::error_code ec;
    // The size is checked before the content is loaded, so an oversized file never reaches memory;
    // exactly 1048576 bytes still passes.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxMachineFileBytes)
        return kIncomplete;
    std::string text;
    if (!ReadFileToString(file.string(), text))
        return kIncomplete;
    json_value value;
    // The order matters: FromJSON needs the parsed value, and it fills the uuid that the last test
    // examines.
    if (!value.Parse(text) || !machine.FromJSON(value) || !IsMachineUuid(machine.uuid))
        return kIncomplete;
    // Hand-made values outside what the dialog accepts would drive the feeds
    // and speeds and the travel checks with nonsense (a zero rounding step, a
    // speed range upside down, a negative travel).
    if (!IsWithinMachineLimits(machine))
        return "its settings are outside the accepted ranges";
    return nullptr;
}

}  // namespace

bool IsMachineUuid(const std::string& uuid)
{
    return uuid.size() == kUuidLength && std::all_of(uuid.begin(), uuid.end(), IsLowerHex);
}

std::wstring MachineFilePath(const std::wstring& folder, const std::string& uuid)
{
    // With only 64 lowercase hex digits let through, the uuid can't bring a separator or dots into
    // the path. An empty result means refusal, which callers must test for.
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
    for (fs::directory_iterator it(FsPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        // The link itself is examined, not its target, so symbolic links are passed over even when
        // they lead to a regular file.
        if (it->symlink_status(ec).type() == fs::file_type::regular)
            files.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting by path makes the result repeatable.
    std::sort(files.begin(), files.end());

    std::vector<MachineFile> machines;
    for (const fs::path& file : files) {
        MachineDefinition machine;
        if (const char* problem = ReadMachineFile(file, machine))
            spdlog::warn("Machine file {} skipped: {}", file.string(), problem);
        else
            machines.push_back({machine, ToWide(file.string())});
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
