#pragma once
// The stock materials built into the program, and which one a new run starts with.

#include <string>
#include <vector>

#include "camlib/MaterialDefinition.h"

// Built on first use and kept for the process; never empty.
const std::vector<MaterialDefinition>& GetMaterialTable();

// The first row whose description equals the stored choice exactly (letter case
// counts), else the first row.
MaterialDefinition ChooseStartMaterial(const std::wstring& storedDescription);
