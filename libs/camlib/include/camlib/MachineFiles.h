#pragma once
// The user's machines, one compact JSON file each, named by the machine's uuid with
// the extension ".js", in the machines folder. A uuid becomes a file name only when
// it is 64 lower-case hexadecimal digits, the only form identifiers take, so no
// file outside the folder can be written, read back as a machine or deleted
// through a hand-edited uuid.

#include <string>
#include <vector>

#include "camlib/MachineDefinition.h"

bool IsMachineUuid(const std::string& uuid);

// folder/uuid.js, or empty when the uuid is not an identifier.
std::wstring MachineFilePath(const std::wstring& folder, const std::string& uuid);

// Writes the machine's file (atomically: a half-written file never replaces the old
// one); false when the uuid is not an identifier or the write failed.
bool SaveMachineFile(const std::wstring& folder, const MachineDefinition& machine);

// Deletes the file of that uuid; false when the uuid is not an identifier or no
// such file could be deleted.
bool DeleteMachineFile(const std::wstring& folder, const std::string& uuid);

// A machine read back with the file it came from, so that deleting it removes
// that file and no other.
struct MachineFile {
    MachineDefinition machine;
    std::wstring path;
};

// Every machine of the folder whose file, of any name, is a plain file (not a
// link) that parses and reads completely, with an identifier as its uuid, in
// file-name order. Other files are skipped and logged; a missing folder reads
// as empty.
std::vector<MachineFile> ReadMachineFiles(const std::wstring& folder);
std::vector<MachineDefinition> ReadMachineFolder(const std::wstring& folder);
