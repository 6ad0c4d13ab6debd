// What reading a drawing and making it into a part hold, against what they
// estimate before holding it, for the worst drawings of each kind at two
// sizes: an estimate that falls short lets a drawing through that this
// computer cannot hold.

#include <gtest/gtest.h>

#include <malloc.h>
#include <nanosvg.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "brenvik/DrawingPart.h"
#include "brenvik/SvgImport.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/PolygonObject.h"
#include "bv/progress.h"
#include "bv/Polyline.h"
#include "../../camlib/tests/failing_allocation.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime counts the heap it keeps.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

std::string Svg(const std::string& body, double width, double height)
{
    return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}mm" height="{1}mm" viewBox="0 0 {0} {1}">)",
                       width, height) +
           body + "</svg>";
}

// Tiny triangles, each a subpath of one path: the reading's and the
// extrusion's cost per outline, not per point.
std::string Specks(int count)
{
    std::string d = "M5 5";
    for (int i = 0; i < count; ++i)
        d += i % 200 == 199 ? "m-398 2h1v1z" : "m2 0h1v1z";
    return Svg(R"(<path d=")" + d + R"("/>)", 410, 2.0 * count / 200 + 10);
}

// Slots side by side, each taller than the drawing is divided into bands.
std::string Slots(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format(R"(<rect x="{}" y="5" width="1" height="40" rx="0.5"/>)", 5 + 2 * i);
    return Svg(body, 2.0 * count + 10, 50);
}

// Circles about one centre: long outlines, each enclosing all the others.
std::string Concentric(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format(R"(<circle cx="{0}" cy="{0}" r="{1}"/>)", 2 * count + 5, 2 * (i + 1));
    return Svg(body, 4.0 * count + 10, 4.0 * count + 10);
}

// Closed cubics between scattered points, crossing one another everywhere.
std::string Cubics(int count)
{
    unsigned state = 1;
    const auto at = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 200;
    };
    std::string body;
    for (int i = 0; i < count; ++i) {
        const unsigned x0 = at(), y0 = at(), x1 = at(), y1 = at(), x2 = at(), y2 = at(), x3 = at(), y3 = at();
        body += fmt::format(R"(<path d="M{} {}C{} {} {} {} {} {}Z"/>)", x0, y0, x1, y1, x2, y2, x3, y3);
    }
    return Svg(body, 200, 200);
}

// Circles, each in a viewport of its own that cuts it in half: the pieces
// made where a viewport cuts its outlines.
std::string CutCircles(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += fmt::format(R"(<svg x="{}" y="5" width="10" height="20"><circle cx="10" cy="10" r="9"/></svg>)",
                            5 + 20 * i);
    return Svg(body, 20.0 * count + 10, 30);
}

struct Family {
    const char* name;
    std::string (*make)(int);
    int smaller, larger;
};

const Family kFamilies[] = {
    {"specks", Specks, 4000, 8000},
    {"slots", Slots, 300, 600},
    {"concentric circles", Concentric, 60, 120},
    {"crossing cubics", Cubics, 10, 20},
    {"circles cut by their viewports", CutCircles, 300, 600},
};

std::vector<CPolyline> Read(const std::string& text)
{
    std::vector<CPolyline> closed, open;
    EXPECT_TRUE(ReadSvgText(text, closed, open));
    // The drawings are in millimetres; the reader gives inches.
    for (CPolyline& outline : closed)
        outline.Scale(25.4);
    return closed;
}

// The heap in use as the allocator the program runs on counts it: the
// sanitizers keep a heap of their own, which mallinfo2 does not see.
std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The image a parse holds through malloc, which the counting of the test's
// allocations does not see.
long long ParseBytes(const std::string& text)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    const std::size_t before = HeapInUse();
    NSVGimage* image = nsvgParse(copy.data(), "px", 72.0f);
    const std::size_t after = HeapInUse();
    nsvgDelete(image);
    return static_cast<long long>(after - before);
}

// The reading is refused on a computer one byte smaller than it held, and
// read on one four times that.
TEST(DrawingMemoryBounds, ReadingEstimatesAtLeastWhatItHolds)
{
    for (const Family& family : kFamilies)
        for (const int count : {family.smaller, family.larger}) {
            SCOPED_TRACE(fmt::format("{} {}", family.name, count));
            const std::string text = family.make(count);
            long long held = 0;
            {
                CountingAllBytes counting;
                std::vector<CPolyline> closed, open;
                ASSERT_TRUE(ReadSvgText(text, closed, open));
                held = counting.PeakBytes() + ParseBytes(text);
            }
            {
                bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(held) - 1);
                std::vector<CPolyline> closed, open;
                EXPECT_THROW(ReadSvgText(text, closed, open), bv::Exception) << "held " << held;
            }
            bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(held) * 4);
            std::vector<CPolyline> closed, open;
            EXPECT_NO_THROW(ReadSvgText(text, closed, open)) << "held " << held;
        }
}

TEST(DrawingMemoryBounds, PartEstimatesAtLeastWhatItHolds)
{
    for (const Family& family : kFamilies)
        for (const int count : {family.smaller, family.larger}) {
            SCOPED_TRACE(fmt::format("{} {}", family.name, count));
            const std::vector<CPolyline> outlines = Read(family.make(count));
            long long held = 0;
            {
                CountingAllBytes counting;
                const auto part = MakeDrawingPart(outlines, 3.0);
                ASSERT_TRUE(part);
                held = counting.PeakBytes();
            }
            {
                bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(held) - 1);
                EXPECT_THROW(MakeDrawingPart(outlines, 3.0), bv::Exception) << "held " << held;
            }
            bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(held) * 4);
            EXPECT_NO_THROW(MakeDrawingPart(outlines, 3.0)) << "held " << held;
        }
}

// On a small computer the part is refused before its work holds more than
// the computer has.
TEST(DrawingMemoryBounds, PartRefusedBeforeOutgrowingASmallComputer)
{
    const std::vector<CPolyline> outlines = Read(Specks(20000));
    constexpr std::uint64_t kPlayed = 8u << 20;
    bv::ScopedComputerMemory computer(kPlayed);
    CountingAllBytes counting;
    try {
        MakeDrawingPart(outlines, 3.0);
        ADD_FAILURE() << "the part was made";
    } catch (const bv::Exception& e) {
        EXPECT_NE(e.GetMessage().find("The part needs about "), std::string::npos) << e.GetMessage();
    }
    EXPECT_LE(counting.PeakBytes(), static_cast<long long>(kPlayed));
}

}  // namespace

// What a progress display shows while a drawing is made into a part.
namespace {

// A plate with rows of round holes: enough work in every step for a display
// polling the whole while to see each.
std::vector<CPolyline> ProgressPlate(int rows)
{
    std::vector<CPolyline> outlines;
    CPolyline& plate = outlines.emplace_back();
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {5.0 * rows + 5, 0.0}, {5.0 * rows + 5, 5.0 * rows + 5}, {0.0, 5.0 * rows + 5}})
        plate.Add(x, y, 0);
    plate.Add(plate.First());
    for (int i = 0; i < rows * rows; ++i) {
        CPolyline& hole = outlines.emplace_back();
        for (int k = 0; k <= 48; ++k) {
            const double a = 2 * M_PI * (k % 48) / 48;
            hole.Add(5.0 + 5.0 * (i % rows) + 1.5 * std::cos(a), 5.0 + 5.0 * (i / rows) + 1.5 * std::sin(a), 0);
        }
    }
    return outlines;
}

}  // namespace

// The fraction a display reads never runs back from one step of the part to
// the next: it is read at every step the work makes, one read at a time.
TEST(DrawingPartProgress, TheFractionShownNeverRunsBack)
{
    const std::vector<CPolyline> outlines = ProgressPlate(40);
    const auto progress = bv::progress::Create();
    std::mutex seenLock;
    std::vector<double> seen;
    progress->SetHook([&](bv::progress_event event, bv::progress*) {
        if (event != bv::progress_event::step)
            return;
        std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back(progress->GetFraction());
    });
    const auto part = MakeDrawingPart(outlines, 3.0, progress);
    progress->SetHook(nullptr);
    seen.push_back(progress->GetFraction());
    ASSERT_TRUE(part);
    ASSERT_GT(seen.size(), 10u);
    double most = 0;
    std::size_t back = 0;
    for (const double f : seen) {
        if (f < most - 1e-9 && back++ < 5)
            ADD_FAILURE() << "back from " << most << " to " << f;
        most = std::max(most, f);
    }
    EXPECT_EQ(back, 0u);
    EXPECT_NEAR(seen.back(), 1.0, 1e-9);
}
