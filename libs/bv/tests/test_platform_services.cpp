/*
 * Checks thread names, the display scale factor and the timer's log line. The scale tests share
 * process-wide state, a DPI provider and a remembered factor, so a new provider takes effect only
 * once the old factor is forgotten. The fixture does both steps together and clears them after
 * each test.
 */
#include "bv/PerfTimer.h"
#include "bv/dpi_scale.h"
#include "bv/platform/screen_dpi.h"
#include "bv/platform/thread_name.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <thread>

namespace {

TEST(ThreadName, LongNamesAreCutAndScopesClear)
{
    // Runs on a thread of its own so that the test runner's thread keeps its name.
    std::thread t([] {
        bv::SetCurrentThreadName("bv::ThreadPool");
        EXPECT_EQ(bv::GetCurrentThreadName(), "bv::ThreadPool");
        {
            // Linux keeps 15 characters of a thread name, and "ProgressWatcher" is exactly 15.
            // When the scope ends the name is empty; the earlier "bv::ThreadPool" does not come
            // back.
            bv::ScopedThreadName scoped("ProgressWatcher Roughing");
            EXPECT_EQ(bv::GetCurrentThreadName(), "ProgressWatcher");
        }
        EXPECT_EQ(bv::GetCurrentThreadName(), "");
    });
    t.join();
}

class DpiScale : public testing::Test {
protected:
    void TearDown() override
    {
        bv::SetDpiProvider(nullptr);
        bv::ForgetDpiScale();
    }
    static void UseDpi(double x, double y)
    {
        bv::SetDpiProvider([x, y] { return std::make_pair(x, y); });
        bv::ForgetDpiScale();
    }
};

TEST_F(DpiScale, MapsDpiToOneOfThreeFactors)
{
    struct Case {
        double x, y, scale;
    };
    // The upper bounds belong to the lower factor: 120 still gives 1.0 and 168 still gives 1.5.
    // Unequal axes of 96 and 192 give the same 1.5 as 144 both ways, and zero or NaN falls back to
    // 1.0.
    const Case cases[] = {
        {96, 96, 1.0},   {120, 120, 1.0}, {121, 121, 1.5}, {144, 144, 1.5},
        {168, 168, 1.5}, {169, 169, 2.0}, {192, 192, 2.0}, {96, 192, 1.5},
        {72, 72, 1.0},   {0, 0, 1.0},     {NAN, NAN, 1.0}, {288, 288, 2.0},
    };
    for (const Case& c : cases) {
        UseDpi(c.x, c.y);
        EXPECT_EQ(bv::GetDpiScale(), c.scale) << c.x << " x " << c.y;
    }
}

TEST_F(DpiScale, WithoutProviderScreenIs96Dpi)
{
    bv::SetDpiProvider(nullptr);
    bv::ForgetDpiScale();
    EXPECT_EQ(bv::GetDpiScale(), 1.0);
}

TEST_F(DpiScale, FactorIsComputedOnce)
{
    UseDpi(144, 144);
    EXPECT_EQ(bv::ScaleByDpi(10.0), 15.0);
    EXPECT_EQ(bv::ScaleByDpi(4), 6.0);
    // Set directly and not through UseDpi, which would also forget the factor and so defeat the
    // check.
    bv::SetDpiProvider([] { return std::make_pair(192.0, 192.0); });
    EXPECT_EQ(bv::GetDpiScale(), 1.5) << "display changes after the first call are not seen";
}

// The logged text must be the prefix followed directly by a number.
double SecondsAfter(const std::string& text, const std::string& prefix)
{
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    // from_chars leaves the value alone when it fails, so a bad number comes back as -1 and also
    // fails the caller's check for zero or more.
    double v = -1;
    const char* first = text.data() + prefix.size();
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    EXPECT_EQ(ec, std::errc()) << text;
    // What follows the number must be the line end and nothing else, so a unit added to the log
    // text would fail here.
    EXPECT_EQ(std::string(end), "\n") << text;
    return v;
}

TEST(PerfTimer, LogsElapsedSeconds)
{
    bv::PerfTimer timer;
    ASSERT_TRUE(timer.Start());
    EXPECT_GE(timer.Seconds(), 0.0);
    {
        LogCapture log;
        timer.Log("Time to build all points:");
        EXPECT_GE(SecondsAfter(log.Text(), "Time to build all points:"), 0.0);
    }
    {
        LogCapture log;
        timer.Log();
        EXPECT_GE(SecondsAfter(log.Text(), "PerfTimer "), 0.0);
    }
}

} // namespace
