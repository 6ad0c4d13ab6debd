/*
 * Holds the cutting data of the built-in stock materials and picks the row a run starts with by
 * matching a stored description against it. The stored text is wide, so it is turned into UTF-8
 * before it is compared with the rows. The table is handed out by reference, the chosen row as a
 * copy.
 */
#include "Materials.h"

#include <algorithm>

#include "bv/str.h"

const std::vector<MaterialDefinition>& GetMaterialTable()
{
    // Cutting data in inch units: chipload, sfm, power, maxdoc, finishAllowance, plungeConstant.
    static const std::vector<MaterialDefinition> table = {
        {"Wood", "Hard", 0.005, 1000, 228, 0, 0.03, 1},
        {"Wood", "Soft", 0.006, 1000, 190, 0, 0.05, 2},
        {"Wood", "MDF", 0.005, 1000, 190, 0, 0.05, 2},
        {"Plastic", "ABS", 0.003, 400, 266, 0, 0.01, 2},
        {"Plastic", "Acrylic", 0.004, 400, 266, 0, 0.01, 2},
        {"Plastic", "Delrin", 0.003, 600, 152, 0, 0.01, 2},
        {"Plastic", "HDPE", 0.003, 400, 220, 0, 0.01, 2},
        {"Plastic", "Polycarbonate", 0.003, 400, 266, 0, 0.01, 2},
        {"Other", "Wax", 0.008, 800, 75, 0, 0.02, 1},
        {"Other", "Aluminum Composite Panel", 0.004, 400, 280, 0, 0.03, 3},
        {"Other", "Renshape", 0.005, 800, 75, 0, 0.02, 1},
        {"Metal", "Aluminum", 0.0005, 400, 300, 0.25, 0.008, 3},
        {"Metal", "Brass", 0.0005, 175, 556, 0.25, 0.008, 3},
    };
    return table;
}

MaterialDefinition ChooseStartMaterial(const std::wstring& storedDescription)
{
    const std::vector<MaterialDefinition>& table = GetMaterialTable();
    const std::string wanted = ToUtf8(storedDescription);
    const auto chosen = std::find_if(table.begin(), table.end(),
                                     [&](const MaterialDefinition& m) { return m.desc == wanted; });
    // The row listed first is what an unknown description gets, so putting another row on top
    // changes the default material.
    return chosen != table.end() ? *chosen : table.front();
}
