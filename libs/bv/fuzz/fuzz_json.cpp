// JSON text from outside: any bytes parse or are refused, and a parsed value
// written by either writer parses back to a value that writes the same text.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/json.h"

namespace {

// What `write` makes of the value must read back and be written again unchanged.
template <typename Write>
void CheckRoundTrip(const json_value& value, Write write)
{
    std::string first;
    if (!write(value, first))
        std::abort();
    json_value back;
    std::string second;
    if (!back.Parse(first) || !write(back, second) || second != first)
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
    json_value value;
    if (!value.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    CheckRoundTrip(value, [](const json_value& v, std::string& out) { return v.Write(out); });
    CheckRoundTrip(value, [](const json_value& v, std::string& out) { return v.WritePretty(out); });
    return 0;
}
