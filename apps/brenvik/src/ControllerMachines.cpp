// The controller's machine and material services.

#include <wx/intl.h>

#include "Brenvik.h"
#include "Materials.h"
#include "Preferences.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/str.h"

std::vector<MachineDefinition> CBrenvik::GetMachines() { return machineList.GetMachines(); }

// The selection is kept only as a uuid in the preferences, so GetCurrentMachine looks the
// definition up in the list again on each call and hands out a copy.
std::string CBrenvik::GetCurrentMachineUuid() const
{
    std::wstring uuid;
    ::GetPrefs().GetString("MachineDefinitionUuid", uuid);
    return ToUtf8(uuid);
}

MachineDefinition CBrenvik::GetCurrentMachine() { return machineList.GetCurrent(GetCurrentMachineUuid()); }

// Writes the preference key that GetCurrentMachineUuid reads, so the two strings must stay the
// same.
void CBrenvik::SetCurrentMachine(std::string uuid) { ::GetPrefs().SetString("MachineDefinitionUuid", ToWide(uuid)); }

void CBrenvik::AddMachine(MachineDefinition machine)
{
    // A false result is reported as a failed save, not as a refusal: the message tells the user
    // the machine stays until the program closes.
    if (!machineList.Add(machine))
        Error(wxString::Format(wxGetTranslation("The machine \"%s\" could not be saved; it is kept until Brenvik closes."),
                               wxString::FromUTF8(machine.machineName))
                  .ToStdWstring());
}

void CBrenvik::DeleteMachine(std::string uuid) { machineList.Delete(uuid); }

const std::vector<MaterialDefinition>& CBrenvik::GetMaterials() const { return GetMaterialTable(); }

// Only the description is stored, not the rest of the definition.
void CBrenvik::SetCurrentMaterial(MaterialDefinition material)
{
    ::GetPrefs().SetString("Material", ToWide(material.desc));
}
