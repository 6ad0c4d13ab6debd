#pragma once
// What the machine list shows: one label per machine and the row of the
// current machine; and how the machine command shows its two dialogs, which
// tests script.

#include <functional>
#include <string>
#include <vector>

#include "camlib/MachineDefinition.h"

// "*" for a built-in machine, then the company and " - " when there is one, then the name.
std::wstring MachineLabel(const MachineDefinition& machine);
std::vector<std::wstring> MachineLabels(const std::vector<MachineDefinition>& machines);
// The last machine with the stored uuid, else row 0.
int HighlightedMachineRow(const std::vector<MachineDefinition>& machines, const std::string& storedUuid);

struct MachineListDialogs {
    // The list: labels in, the highlighted row in and out; answers the modal
    // result (wxID_ADD, wxID_EDIT, wxID_DELETE, wxID_OK or wxID_CANCEL).
    std::function<int(const std::vector<std::wstring>& labels, int& row)> list;
    // The configuration of one machine; answers wxID_OK or wxID_CANCEL.
    std::function<int(MachineDefinition& machine, bool displayMM)> config;
};
// Members left empty show the real dialogs.
void SetMachineListDialogs(MachineListDialogs dialogs);
const MachineListDialogs& GetMachineListDialogs();
