#include "bv/MemoryNeed.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "bv/Exception.h"
#include "bv/MemoryPolicy.h"

namespace bv {

std::uint64_t GetComputerMemoryBytes() { return GetMemoryFigures().computer; }

std::string FormatMemorySize(double bytes)
{
    constexpr double kMB = 1024.0 * 1024.0, kGB = 1024.0 * kMB;
    if (!(bytes < 1e30))
        return "an unbounded amount of memory";
    if (bytes < kGB)
        return fmt::format("{:.0f} MB", std::max(1.0, std::ceil(bytes / kMB)));
    if (bytes < 10 * kGB)
        return fmt::format("{:.1f} GB", std::ceil(bytes / kGB * 10.0) / 10.0);
    return fmt::format("{:.0f} GB", std::ceil(bytes / kGB));
}

std::uint64_t GetProcessMemoryBytes() { return GetMemoryFigures().programForNewWork; }

std::uint64_t GetResidentMemoryOnThisComputer() { return GetMemoryFigures().program; }

bool HoldsMemory(double bytes)
{
    // With the machine's memory unknown, a petabyte still marks a value no
    // computer holds.
    return bytes <= std::min(GetMemoryForNewWork(), 1e15);
}

void RequireMemory(double bytes, std::string_view subject, std::string_view purpose)
{
    if (HoldsMemory(bytes)) {
        AdmitMemory(bytes);
        return;
    }
    const double have = static_cast<double>(GetComputerMemoryBytes());
    const double held = have > 0.0 ? static_cast<double>(GetProcessMemoryBytes()) : 0.0;
    const std::string need = fmt::format("{} needs about {}{}{}", subject, FormatMemorySize(bytes),
                                         purpose.empty() ? "" : " ", purpose);
    if (!(have > 0.0))
        throw Exception(need + ", more than any computer has.");
    if (held > 0.0)
        throw Exception(fmt::format("{}; this computer has {}, of which the program already holds {}.", need,
                                    FormatMemorySize(have), FormatMemorySize(held)));
    throw Exception(fmt::format("{}; this computer has {}.", need, FormatMemorySize(have)));
}

} // namespace bv
