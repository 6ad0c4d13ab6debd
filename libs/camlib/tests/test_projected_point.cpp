/*
 * Checks the bit layout of a projected point's packed word, then how such points are allocated
 * from a heap and linked into a list. The point tests read the raw word beside the getters, so a
 * shifted or overlapping field shows even where setter and getter agree with each other. The heap
 * tests build points with a heap, hand the pointers to a list and release them either all at once
 * with the heap or through FreeAll, the list being cleared separately.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "camlib/PointHeap.h"
#include "camlib/ProjectedPoint.h"

TEST(ProjectedPoint, DefaultHasOnlyMarkedAndUUnset)
{
    const ProjectedPoint p;
    EXPECT_EQ(p.GetPackedWord(), (1u << 23) | (1u << 27));
    EXPECT_TRUE(p.IsMarked());
    EXPECT_TRUE(p.IsUUnset());
    EXPECT_EQ(p.GetU(), 0.0);
    const ProjectedPoint q(Point(1.1, 2.2, 3.3));
    EXPECT_EQ(q.p.x, 1.1f);
    EXPECT_EQ(q.p.z, 3.3f);
    EXPECT_EQ(q.GetPackedWord(), p.GetPackedWord());
}

TEST(ProjectedPoint, UIsStoredInHundredThousandthsAndCapped)
{
    struct Case {
        double v;
        std::uint32_t stored;
        // U is kept as a magnitude of at most 1 in the low 18 bits, rounded to the nearest step:
        // 0.123456 gives 12345.6, stored as 12346 and read back as 0.12346.
        double read;
    } cases[] = {{1.7, 100000, 1.0}, {-0.25, 25000, 0.25}, {0.123456, 12346, 0.12346}, {0.0, 0, 0.0}};
    for (const Case& c : cases) {
        ProjectedPoint p;
        p.SetU(c.v);
        EXPECT_EQ(p.GetPackedWord() & 0x3FFFFu, c.stored) << c.v;
        EXPECT_DOUBLE_EQ(p.GetU(), c.read) << c.v;
        EXPECT_FALSE(p.IsUUnset());
    }
    ProjectedPoint n;
    // Only the size of the normal's z counts here: -0.8 is stored as 80000.
    n.SetUFromNormal(Pointf(0.6f, 0.0f, -0.8f));
    EXPECT_EQ(n.GetPackedWord() & 0x3FFFFu, 80000u);
}

TEST(ProjectedPoint, EachSetterChangesOnlyItsOwnField)
{
    struct Case {
        const char* name;
        void (*set)(ProjectedPoint&);
        std::uint32_t mask; // the bits the setter may change
    } cases[] = {
        {"u", [](ProjectedPoint& p) { p.SetU(0.5); }, 0x3FFFFu | (1u << 27)},
        {"kind", [](ProjectedPoint& p) { p.SetKind(4 + 8); }, 7u << 18},
        {"contact", [](ProjectedPoint& p) { p.SetContact(2 + 4); }, 3u << 21},
        {"marked", [](ProjectedPoint& p) { p.SetMarked(false); }, 1u << 23},
        {"bend", [](ProjectedPoint& p) { p.SetBend(true); }, 1u << 24},
        {"grid sample", [](ProjectedPoint& p) { p.SetGridSample(true); }, 1u << 25},
        {"excluded", [](ProjectedPoint& p) { p.SetExcluded(true); }, 1u << 26},
    };
    // All clear, all 28 used bits set, and a mixed pattern: a stray set shows on the first, a
    // stray clear on the second.
    for (std::uint32_t start : {0u, 0x0FFFFFFFu, 0xA5A5A5A5u & 0x0FFFFFFFu}) {
        for (const Case& c : cases) {
            ProjectedPoint p;
            p.SetPackedWord(start);
            c.set(p);
            EXPECT_EQ(p.GetPackedWord() & ~c.mask, start & ~c.mask) << c.name;
        }
    }
    ProjectedPoint p;
    p.SetKind(12);
    EXPECT_EQ(p.GetKind(), 4);
    p.SetContact(7);
    EXPECT_EQ(p.GetContact(), 3);
}

TEST(ProjectedPoint, CopiesCarryTheFieldsButNotTheSpareBits)
{
    ProjectedPoint a(Point(1, 2, 3));
    a.SetPackedWord(0xFFFFFFFFu);
    const ProjectedPoint b(a);
    EXPECT_EQ(b.GetPackedWord(), 0x0FFFFFFFu);
    ProjectedPoint c;
    c = a;
    EXPECT_EQ(c.GetPackedWord(), 0x0FFFFFFFu);
    EXPECT_EQ(c.p.y, 2.0f);
}

TEST(PointHeap, PrivateHeapServesManyThreadsAndListInsertsKeepCount)
{
    PointHeap heap = PointHeap::Create();
    ASSERT_TRUE(heap.IsPrivate());
    // Several threads insert between their own two anchors of one list.
    ProjectedPointList list;
    constexpr int kJobs = 8, kEach = 2000;
    std::vector<ProjectedPointList::iterator> anchors;
    for (int k = 0; k <= kJobs; ++k) {
        list.push_back(heap.MakePoint());
        anchors.push_back(--list.end());
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kJobs; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k) {
                ProjectedPoint* p = heap.MakeCopy(ProjectedPoint(Point(t, k, 0)));
                // Inserting before anchor t + 1 keeps job t's points in order, but neighbouring
                // jobs share an anchor and all share the count, which must end at 9 + 16000 =
                // 16009.
                list.insert(anchors[static_cast<std::size_t>(t + 1)], p);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(list.size(), kJobs + 1 + kJobs * kEach);
    int forward = 0, backward = 0;
    for (auto it = list.begin(); it != list.end(); ++it)
        ++forward;
    for (auto it = list.end(); it != list.begin(); --it)
        ++backward;
    EXPECT_EQ(forward, list.size());
    EXPECT_EQ(backward, list.size());
    // Between anchors t and t + 1 lie exactly job t's points, in order.
    auto it = list.begin();
    for (int t = 0; t < kJobs; ++t) {
        ++it;
        for (int k = 0; k < kEach; ++k, ++it) {
            ASSERT_EQ((*it)->p.x, static_cast<float>(t));
            ASSERT_EQ((*it)->p.y, static_cast<float>(k));
        }
    }
    heap.Destroy();
    EXPECT_FALSE(heap.IsPrivate());
}

TEST(PointHeap, ProcessHeapFreesPointByPoint)
{
    PointHeap heap;
    ProjectedPointList list;
    for (int k = 0; k < 10; ++k)
        list.push_back(heap.MakeCopy(ProjectedPoint(Point(k, 0, 0))));
    EXPECT_EQ(list.front()->p.x, 0.0f);
    EXPECT_EQ(list.back()->p.x, 9.0f);
    heap.FreeAll(list);
    // Freeing the points leaves the list's count alone, so its entries must not be read between
    // FreeAll and clear.
    EXPECT_EQ(list.size(), 10);
    list.clear();
    EXPECT_TRUE(list.empty());
}
