// The calculator's clipboard text from outside: any text is either refused with
// the tool untouched, or gives a tool whose pasted values are all finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "camlib/CalculatorExport.h"
#include "camlib/Tool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CTool tool;
    const CTool untouched = tool;
    if (!ReadCalculatorExport(std::string_view(reinterpret_cast<const char*>(data), size), tool)) {
        if (!tool.IsSame(untouched) || tool.GetRPM() != untouched.GetRPM())
            std::abort();
        return 0;
    }
    if (!std::isfinite(tool.GetDiameter()) || !std::isfinite(tool.GetCornerRadius()) ||
        !std::isfinite(tool.GetFeedrate().GetValue()) || !std::isfinite(tool.GetStepover().GetValue()) ||
        tool.GetRPM() < 0)
        std::abort();
    return 0;
}
