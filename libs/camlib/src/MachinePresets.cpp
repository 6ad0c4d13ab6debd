// The built-in machines. A variant is a copy of the machine before it in the table
// whose uuid is named by the base's uuid followed by the variant's suffix, so every
// preset keeps its identity across runs and stored choices keep matching.

#include <iterator>

#include "camlib/Identifiers.h"
#include "camlib/MachineDefinition.h"

namespace {

constexpr double kInch = 25.4;

struct PresetRow {
    const char* key;     // the uuid's name; empty for a variant
    const char* suffix;  // a variant's suffix to its base's uuid; empty for a base
    const char* company;
    const char* name;
    double x, y, z;
    double maxToolDiameter, maxFeedrate, spindlePowerWatts;
    int maxRPM, minRPM;
};

// A variant row follows its base (or another variant of the same base).
const PresetRow kRows[] = {
    {"nomad3", "", "Carbide 3D", "Nomad 3", 203, 205, 75, 7, 2000, 30, 24000, 12000},
    {"nomadpro", "", "Carbide 3D", "Nomad Pro", 203, 205, 75, 7, 2000, 20, 10000, 3000},
    {"shapeoko", "", "Carbide 3D", "Shapeoko", 16 * kInch, 16 * kInch, 75, 7, 3000, 600, 25000, 15000},
    {"", "XL", "Carbide 3D", "Shapeoko XL", 33 * kInch, 16 * kInch, 75, 7, 3000, 600, 25000, 15000},
    {"", "XXL", "Carbide 3D", "Shapeoko XXL", 33 * kInch, 33 * kInch, 75, 7, 3000, 600, 25000, 15000},
    {"shapeokohdm", "", "Carbide 3D", "Shapeoko HDM", 690, 535, 145, 16, 5000, 1200, 24000, 10000},
    {"3018", "", "GENERIC", "3018", 300, 200, 75, 7, 1500, 20, 10000, 3000},
    {"vf2", "", "Haas", "VF-2", 762, 406.4, 508, 120, 8000, 12000, 8100, 500},
    {"", "3", "Haas", "VF-3", 1016, 508, 508, 120, 8000, 12000, 8100, 500},
    {"", "4", "Haas", "VF-4", 1270, 508, 508, 120, 8000, 12000, 8100, 500},
    {"", "5", "Haas", "VF-5", 1016, 660.4, 508, 120, 8000, 12000, 8100, 500},
    {"s700x1", "", "Brother", "S700X", 700, 14 * kInch, 457.2, 120, 10000, 10000, 27000, 1000},
    {"4x8router", "", "GENERIC", "48x96 Router", 48 * kInch, 96 * kInch, 127, 50, 4000, 1500, 30000, 8000},
    {"tormach1100", "", "Tormach", "1100", 457.2, 9.5 * kInch, 406.4, 120, 1524, 1140, 5140, 1000},
    {"", "770", "Tormach", "770", 14 * kInch, 7.5 * kInch, 13.5 * kInch, 120, 130 * kInch, 760, 10000, 1000},
    {"", "440", "Tormach", "440", 10 * kInch, 6.25 * kInch, 10 * kInch, 120, 1524, 760, 10000, 1000},
    {"sherline", "", "Sherline", "2000", 200, 178, 137, 7, 1000, 60, 10000, 1000},
};

std::vector<MachineDefinition> MakePresets()
{
    std::vector<MachineDefinition> presets;
    presets.reserve(std::size(kRows));
    std::string baseUuid;
    for (const PresetRow& row : kRows) {
        MachineDefinition m(row.key[0] ? row.key : "");
        if (row.key[0])
            baseUuid = m.uuid;
        else
            m.uuid = MakeUUID("", (baseUuid + row.suffix).c_str());
        m.machineCompany = row.company;
        m.machineName = row.name;
        m.x = row.x;
        m.y = row.y;
        m.z = row.z;
        m.maxToolDiameter = row.maxToolDiameter;
        m.maxFeedrate = row.maxFeedrate;
        m.spindlePowerWatts = row.spindlePowerWatts;
        m.maxRPM = row.maxRPM;
        m.minRPM = row.minRPM;
        m.builtIn = 1;
        presets.push_back(m);
    }
    return presets;
}

}  // namespace

const std::vector<MachineDefinition>& MachineDefinition::GetPresets()
{
    static const std::vector<MachineDefinition> presets = MakePresets();
    return presets;
}
