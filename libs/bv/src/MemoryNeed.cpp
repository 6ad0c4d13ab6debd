/*
 * Checks a memory need against what the machine can still give, and words the refusal when it is
 * too large. RequireMemory is the gate: a need that fits is admitted with the memory policy, and
 * one that does not throws an Exception saying who holds the memory. The figures come from
 * GetMemoryFigures, so played values show here too.
 */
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
    // Negated so that NaN lands here along with infinity.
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

double OtherProgramsHold(const MemoryFigures& figures)
{
    // Below a megabyte the figures' own rounding: a played computer, on
    // which only this program runs, comes out at that.
    constexpr double kMB = 1024.0 * 1024.0;
    // Subtracted as doubles, since the difference can fall below zero and would wrap in unsigned
    // arithmetic. With 16 GB, 10 available and 4 held here, others hold 2.
    const double others =
        double(figures.computer) - double(figures.available) - double(figures.programForNewWork);
    return others >= kMB ? others : 0.0;
}

bool HoldsMemory(double bytes)
{
    // With the machine's memory unknown, a petabyte still marks a value no
    // computer holds.
    return bytes <= std::min(GetMemoryForNewWork(), 1e15);
}

void RequireMemory(double bytes, std::string_view subject, std::string_view purpose)
{
    if (HoldsMemory(bytes)) {
        // While work is watched, this lowers the spare figures until the program has grown by as
        // much, so later checks cannot count the same bytes again.
        AdmitMemory(bytes);
        return;
    }
    // Read afresh after the refusal, so the message may show a slightly later sample than the one
    // that refused.
    const MemoryFigures figures = GetMemoryFigures();
    const double have = static_cast<double>(figures.computer);
    const double held = have > 0.0 ? static_cast<double>(figures.programForNewWork) : 0.0;
    const std::string need = fmt::format("{} needs about {}{}{}", subject, FormatMemorySize(bytes),
                                         purpose.empty() ? "" : " ", purpose);
    if (!(have > 0.0))
        throw Exception(need + ", more than any computer has.");
    const double available = static_cast<double>(figures.available);
    const double others = OtherProgramsHold(figures);
    if (others > 0.0) {
        const std::string holders =
            held > 0.0 ? fmt::format("other programs hold {} and this program {}", FormatMemorySize(others),
                                     FormatMemorySize(held))
                       : fmt::format("other programs hold {}", FormatMemorySize(others));
        throw Exception(fmt::format("{}; this computer has {}, of which {} is available: {}.", need,
                                    FormatMemorySize(have), FormatMemorySize(available), holders));
    }
    if (held > 0.0)
        throw Exception(fmt::format("{}; this computer has {}, of which the program already holds {}.", need,
                                    FormatMemorySize(have), FormatMemorySize(held)));
    throw Exception(fmt::format("{}; this computer has {}.", need, FormatMemorySize(have)));
}

} // namespace bv
