// The tool library's JSON form from outside: any text gives a library (or is
// refused as a whole), and the library written and read again holds the same
// tools in the same order.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/json.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"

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
    CToolLibrary library;
    if (!library.FromJSON(value))
        return 0;
    std::string text;
    library.ToJSON().Write(text);
    json_value written;
    CToolLibrary again;
    if (!written.Parse(text) || !again.FromJSON(written) || again.GetCount() != library.GetCount())
        std::abort();
    for (int i = 0; i < library.GetCount(); ++i)
        if (!again.GetTool(i)->IsSame(*library.GetTool(i)))
            std::abort();
    return 0;
}
