/*
 * Checks that the display settings start with their defaults, that the setters reach both the
 * getters and the preference store, and that the grid's constants are known at compile time.
 */
#include <gtest/gtest.h>

#include "DisplayPreferences.h"
#include "ViewGrid.h"
#include "app_test_support.h"

TEST_F(AppTest, DisplayPreferencesAndTheirDefaults)
{
    EXPECT_FALSE(GetDisplayMM());
    EXPECT_TRUE(GetDisplayThickLines());
    SetDisplayMM(true);
    SetDisplayThickLines(false);
    EXPECT_TRUE(GetDisplayMM());
    EXPECT_FALSE(GetDisplayThickLines());
    bool stored = false;
    EXPECT_TRUE(prefs.GetBool("DisplayMM", stored));
    EXPECT_TRUE(stored);
    EXPECT_TRUE(prefs.IsModified());

    static_assert(GetViewGridStep() == 1.0 && GetViewGridExtent() == 100.0 && GetViewGridHalfWidth() == 100.0);
}
