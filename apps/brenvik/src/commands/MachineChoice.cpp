/*
 * Makes the machine list's labels, finds the row to highlight and holds the replaceable dialog
 * functions in one static object. Labels keep the machines' order, so a row is also an index into
 * the machines.
 */
#include "MachineChoice.h"

#include "bv/str.h"

namespace {

MachineListDialogs& Dialogs()
{
    static MachineListDialogs dialogs;
    return dialogs;
}

}  // namespace

std::wstring MachineLabel(const MachineDefinition& machine)
{
    std::wstring label = machine.builtIn ? L"*" : L"";
    if (!machine.machineCompany.empty())
        label += ToWide(machine.machineCompany) + L" - ";
    return label + ToWide(machine.machineName);
}

std::vector<std::wstring> MachineLabels(const std::vector<MachineDefinition>& machines)
{
    std::vector<std::wstring> labels;
    labels.reserve(machines.size());
    for (const MachineDefinition& machine : machines)
        labels.push_back(MachineLabel(machine));
    return labels;
}

int HighlightedMachineRow(const std::vector<MachineDefinition>& machines, const std::string& storedUuid)
{
    // The search runs on after a match, so a repeated uuid ends at its last row. An empty list
    // also gives 0, which is then no valid index.
    int row = 0;
    for (std::size_t i = 0; i < machines.size(); ++i)
        if (machines[i].uuid == storedUuid)
            row = static_cast<int>(i);
    return row;
}

void SetMachineListDialogs(MachineListDialogs dialogs) { Dialogs() = std::move(dialogs); }

const MachineListDialogs& GetMachineListDialogs() { return Dialogs(); }
