#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/platform/memory_info.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kGB = 1024.0 * kMB;

std::string Refusal(double bytes, std::string_view subject, std::string_view purpose = {})
{
    try {
        bv::RequireMemory(bytes, subject, purpose);
    } catch (const bv::Exception& e) {
        return e.message;
    }
    return "";
}

} // namespace

TEST(MemoryNeed, SizesReadAsAPersonWritesThem)
{
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0.0, "1 MB"},        {300.0, "1 MB"},        {849.2 * kMB, "850 MB"}, {1023.0 * kMB, "1023 MB"},
        {1.0 * kGB, "1.0 GB"}, {3.14 * kGB, "3.2 GB"}, {9.95 * kGB, "10.0 GB"}, {20.1 * kGB, "21 GB"},
        {15.6 * kGB, "16 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bv::FormatMemorySize(c.bytes), c.text) << c.bytes;
}

TEST(MemoryNeed, RefusesOnlyWhatThisComputerCannotHoldAndSaysHowMuch)
{
    const bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(16 * kGB));
    EXPECT_EQ(bv::GetComputerMemoryBytes(), static_cast<std::uint64_t>(16 * kGB));
    // A tenth of the computer is left to the system and the desktop.
    EXPECT_EQ(Refusal(14.3 * kGB, "The toolpath"), "");
    EXPECT_EQ(Refusal(14.5 * kGB, "The toolpath"), "The toolpath needs about 15 GB; this computer has 16 GB.");
    EXPECT_EQ(Refusal(20.2 * kGB, "The toolpath"), "The toolpath needs about 21 GB; this computer has 16 GB.");
    EXPECT_EQ(Refusal(3.15 * kGB, "The file", "for its mesh"), "");
    {
        const bv::ScopedComputerMemory small(static_cast<std::uint64_t>(2 * kGB));
        EXPECT_EQ(Refusal(3.15 * kGB, "The file", "for its mesh"),
                  "The file needs about 3.2 GB for its mesh; this computer has 2.0 GB.");
    }
    // A value that is not a number never passes as small.
    EXPECT_NE(Refusal(std::nan(""), "The toolpath"), "");
    EXPECT_NE(Refusal(HUGE_VAL, "The toolpath"), "");
}

TEST(MemoryNeed, TheMachinesOwnFigureComesBackAfterATest)
{
    const std::uint64_t own = bv::GetComputerMemoryBytes();
    {
        const bv::ScopedComputerMemory played(12345);
        EXPECT_EQ(bv::GetComputerMemoryBytes(), 12345u);
    }
    EXPECT_EQ(bv::GetComputerMemoryBytes(), own);
    // Linux always knows its memory; a cgroup limit may make it smaller, never zero.
    EXPECT_GT(own, 0u);
}

TEST(MemoryNeed, CountsWhatTheProgramAlreadyHolds)
{
    {
        const bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(16 * kGB));
        const bv::ScopedProcessMemory held(static_cast<std::uint64_t>(12 * kGB));
        EXPECT_EQ(bv::GetProcessMemoryBytes(), static_cast<std::uint64_t>(12 * kGB));
        // Alone, 5 GB fits this computer; beside what the program holds
        // and the system's tenth it does not.
        EXPECT_FALSE(bv::HoldsMemory(5 * kGB));
        EXPECT_EQ(Refusal(5 * kGB, "The toolpath"),
                  "The toolpath needs about 5.0 GB; this computer has 16 GB, of which the program already holds 12 GB.");
        EXPECT_FALSE(bv::HoldsMemory(2.5 * kGB));
        EXPECT_TRUE(bv::HoldsMemory(2.3 * kGB));
        EXPECT_EQ(Refusal(2.3 * kGB, "The toolpath"), "");
    }
    // On the real computer, what the program holds is its resident memory:
    // a need of all but a megabyte no longer fits, and the message names it
    // beside what other programs hold.
    const double have = static_cast<double>(bv::GetComputerMemoryBytes());
    EXPECT_GT(bv::GetProcessMemoryBytes(), static_cast<std::uint64_t>(kMB));
    const std::string refusal = Refusal(have - kMB, "The toolpath");
    EXPECT_TRUE(refusal.find(" is available: other programs hold ") != std::string::npos &&
                refusal.find(" and this program ") != std::string::npos)
        << refusal;
}

TEST(MemoryNeed, ReadsTheResidentMemoryOfThisAndOtherProcesses)
{
    const std::uint64_t self = bv::GetResidentMemoryBytes();
    EXPECT_GT(self, 0u);
    // This process read by its number: the same pages, give or take what
    // the reading itself touched.
    const double byNumber = static_cast<double>(bv::GetResidentMemoryBytesOf(static_cast<int>(::getpid())));
    EXPECT_NEAR(byNumber, static_cast<double>(self), 16.0 * (1 << 20));
    // A process that is gone, or never was, holds nothing.
    EXPECT_EQ(bv::GetResidentMemoryBytesOf(std::numeric_limits<int>::max()), 0u);
}
