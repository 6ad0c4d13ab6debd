/*
 * Checks a five-place list of recent paths against the preference keys Recent0 to Recent4 that it
 * loads from and saves to. A test fills the keys or leaves them unset, constructs a RecentFiles,
 * changes or reads it, and compares the places with the expected order. The keys must be filled
 * before the list is constructed, because the tests expect later writes to them not to show in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecentFiles.h"
#include "app_test_support.h"

namespace {

using Places = std::vector<std::wstring>;

class RecentFilesTest : public AppTest {
protected:
    // places needs at least NUM_RECENT_FILES entries, since it is indexed without a check.
    void Store(const Places& places)
    {
        for (int i = 0; i < NUM_RECENT_FILES; ++i)
            prefs.SetString("Recent" + std::to_string(i), places[i]);
    }
    Places Stored() const
    {
        Places out;
        for (int i = 0; i < NUM_RECENT_FILES; ++i) {
            // A new string each round, so nothing carries over from the previous key when a read
            // gives nothing.
            std::wstring value;
            prefs.GetString("Recent" + std::to_string(i), value);
            out.push_back(value);
        }
        return out;
    }
    static Places Read(const RecentFiles& list)
    {
        Places out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Get(i));
        return out;
    }
};

const Places kFull = {L"A", L"B", L"C", L"D", L"E"};

TEST_F(RecentFilesTest, AddingPutsANewPathFirstAndSwapsAListedOneWithTheFront)
{
    struct Case {
        const char* what;
        Places before;
        std::wstring added;
        Places after;
    };
    // C sits at place 2 of A B C D E, so adding it trades it with A and gives C B A D E. The
    // unlisted N moves the others down one and pushes E off the end.
    const Case cases[] = {
        {"new on a full list", kFull, L"N", {L"N", L"A", L"B", L"C", L"D"}},
        {"new on two files", {L"A", L"B", L"", L"", L""}, L"N", {L"N", L"A", L"B", L"", L""}},
        {"a listed one swaps", kFull, L"C", {L"C", L"B", L"A", L"D", L"E"}},
        {"the front one stays", kFull, L"A", kFull},
        {"letter case counts", kFull, L"c", {L"c", L"A", L"B", L"C", L"D"}},
    };
    for (const Case& c : cases) {
        Store(c.before);
        RecentFiles list;
        // Scribble over the store so that the save after Add shows.
        Store({L"x", L"x", L"x", L"x", L"x"});
        list.Add(c.added);
        EXPECT_EQ(Read(list), c.after) << c.what;
        EXPECT_EQ(Stored(), c.after) << c.what << ": every add saves";
    }
}

TEST_F(RecentFilesTest, MoveToTopSwapsWithTheFrontAndIgnoresTheFront)
{
    Store(kFull);
    RecentFiles list;
    list.MoveToTop(3);
    EXPECT_EQ(Read(list), (Places{L"D", L"B", L"C", L"A", L"E"}));
    EXPECT_EQ(Stored(), Read(list));

    // Different text in the keys makes a save visible, as the list still holds its own paths.
    Store({L"x", L"x", L"x", L"x", L"x"});
    list.MoveToTop(0);
    EXPECT_EQ(Read(list), (Places{L"D", L"B", L"C", L"A", L"E"}));
    EXPECT_EQ(Stored()[0], L"x") << "moving the front place saves nothing";
}

TEST_F(RecentFilesTest, AnEmptyStoreGivesFiveEmptyPlacesAndOutOfRangeReadsEmpty)
{
    RecentFiles list;
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(Read(list), Places(5));
    EXPECT_EQ(list.Get(7), L"");
    EXPECT_EQ(list.Get(-1), L"");
}

TEST_F(RecentFilesTest, AKeyHoldingANumberReadsEmpty)
{
    Store(kFull);
    // Replaces the string C, so place 2 must come back empty while its neighbours keep their
    // paths.
    prefs.SetInt("Recent2", 4);
    RecentFiles list;
    EXPECT_EQ(Read(list), (Places{L"A", L"B", L"", L"D", L"E"}));
}

}  // namespace
