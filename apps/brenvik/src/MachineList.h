#pragma once
// The machines the user can choose from: the built-in presets followed by the
// user's own machine files. Read from the folder on first demand and kept until
// a machine is deleted. GUI thread only.

#include <functional>
#include <string>
#include <vector>

#include "camlib/MachineDefinition.h"
#include "camlib/MachineFiles.h"

class MachineList {
public:
    // The folder is asked for whenever the list is read or written.
    explicit MachineList(std::function<std::wstring()> folder);

    std::vector<MachineDefinition> GetMachines();
    // The first machine with exactly this uuid, else the first preset.
    MachineDefinition GetCurrent(const std::string& uuid);
    // Writes the machine's file and lists it in place of the first entry with
    // its uuid, else at the end. False when the file could not be written: the
    // machine is listed all the same for this run.
    bool Add(const MachineDefinition& machine);
    // Deletes the files the machines of that uuid were read from (or written
    // to) and forgets the list, so the next read sees the folder again. A
    // preset has no file and stays.
    void Delete(const std::string& uuid);

private:
    std::vector<MachineFile>& Listed();

    std::function<std::wstring()> folder;
    // Presets carry no file path.
    std::vector<MachineFile> machines;
};
