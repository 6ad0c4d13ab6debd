// Machine and material records from outside. The first byte picks the record,
// the rest is its JSON text; a record read whole is written, read back and
// written again to the same text.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/json.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MaterialDefinition.h"

namespace {

std::string MachineText(const MachineDefinition& machine)
{
    std::string text;
    machine.ToJSON().Write(text);
    return text;
}

// Bind works both ways: 0 fills the JSON value from the material, 1 fills the material from the
// value. It takes the material by reference for both, so this parameter can't be const.
std::string MaterialText(MaterialDefinition& material)
{
    json_value value = json_value::Object();
    if (!MaterialDefinition::Bind(value, 0, material))
        std::abort();
    std::string text;
    value.Write(text);
    return text;
}

void CheckMachine(const json_value& value)
{
    MachineDefinition machine("fuzz");
    if (!machine.FromJSON(value))
        return;
    const std::string first = MachineText(machine);
    json_value written;
    // Starts under another name than the first machine, so a name lost in the text shows up as a
    // difference.
    MachineDefinition again("other");
    if (!written.Parse(first) || !again.FromJSON(written) || MachineText(again) != first)
        std::abort();
}

void CheckMaterial(json_value& value)
{
    MaterialDefinition material;
    if (!MaterialDefinition::Bind(value, 1, material))
        return;
    const std::string first = MaterialText(material);
    json_value written;
    MaterialDefinition again("Other", "other", 1, 1, 1, 1, 1, 1);
    // The order matters: Parse fills the value that Bind then reads, and the texts are compared
    // only once both succeed.
    if (!written.Parse(first) || !MaterialDefinition::Bind(written, 1, again) || MaterialText(again) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no selector, and size - 1 below would wrap around to a huge
    // length.
    if (size == 0)
        return 0;
    json_value value;
    if (!value.Parse(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)))
        return 0;
    // Only the lowest bit counts: '1' (0x31) picks a material, '0' (0x30) a machine.
    if (data[0] & 1)
        CheckMaterial(value);
    else
        CheckMachine(value);
    return 0;
}
