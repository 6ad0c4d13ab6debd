// The progress displays over a recorded stand-in for the progress dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompositeProgressBar.h"
#include "PopupProgressBar.h"
#include "ProgressWindow.h"
#include "ReliefHooks.h"
#include "brenvik/ReliefUi.h"
#include "bv/InternalCheck.h"

namespace {

// What one stand-in dialog was asked to do.
struct WindowLog {
    // The title, message, maximum and style are copied in when the factory is asked for a window;
    // the fields below them change while it is in use.
    std::wstring title, message;
    int maximum = 0;
    ProgressWindowStyle style;
    std::vector<std::pair<int, std::wstring>> updates;
    int repaints = 0;
    bool open = true;
    // Set by a test to play the user's Cancel: Update then answers false until the test clears it.
    bool cancelled = false;
    bool shown = true;
};

// Writes what it is told into a log shared with the fixture. The log outlives the window, so a
// test can still read it after the display has destroyed the window.
class RecordedWindow : public ProgressWindow {
public:
    explicit RecordedWindow(std::shared_ptr<WindowLog> log) : log(std::move(log)) {}
    ~RecordedWindow() override { log->open = false; }
    bool Update(int position, const std::wstring& message) override
    {
        // The call is recorded before the answer is given, so an update that meets a cancel is in
        // the log too.
        log->updates.emplace_back(position, message);
        return !log->cancelled;
    }
    bool IsShown() const override { return log->shown; }
    void Repaint() override { ++log->repaints; }

private:
    std::shared_ptr<WindowLog> log;
};

// The check listener is a lambda without captures and cannot reach the fixture, so the failed
// texts are kept in a static list. It outlives a single test, hence the clear in SetUp.
std::vector<std::string>& FailedChecks()
{
    static std::vector<std::string> failed;
    return failed;
}

// Puts a factory of recorded windows and a listener for failed internal checks in place for one
// test. Logs are kept in the order of opening, so windows[0] stays readable after a later Show has
// opened another.
class ProgressDisplays : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory captures this fixture, so TearDown has to take it out again before the
        // fixture is destroyed.
        SetProgressWindowFactory([this](const std::wstring& title, const std::wstring& message, int maximum,
                                        ProgressWindowStyle style) {
            auto log = std::make_shared<WindowLog>();
            log->title = title;
            log->message = message;
            log->maximum = maximum;
            log->style = style;
            windows.push_back(log);
            return std::make_unique<RecordedWindow>(log);
        });
        FailedChecks().clear();
        // The listener that was installed before is kept, to be put back in TearDown.
        previousListener = SetInternalCheckListener(
            [](const char* text, const char*, int) { FailedChecks().push_back(text); });
    }
    void TearDown() override
    {
        SetProgressWindowFactory(nullptr);
        SetInternalCheckListener(previousListener);
    }
    // Valid only once a window has been opened, since back() on an empty vector is undefined.
    // After another Show it refers to the newer window.
    WindowLog& Last() { return *windows.back(); }

    std::vector<std::shared_ptr<WindowLog>> windows;
    InternalCheckListener previousListener = nullptr;
};

TEST_F(ProgressDisplays, PartsOfAPopupCoverTheirSliceAndNoMore)
{
    auto popup = CPopupProgressBar::Create(L"Calculating");
    popup->StartMulti(2, L"Two setups");
    popup->Show();
    ASSERT_EQ(windows.size(), 1u);
    // Two parts of 200 steps each.
    EXPECT_EQ(Last().maximum, 400);
    EXPECT_EQ(Last().title, L"Calculating");
    EXPECT_EQ(Last().message, L"Two setups");
    EXPECT_TRUE(Last().style.modal);
    EXPECT_TRUE(Last().style.canAbort);

    auto first = popup->GetNextProgress();
    auto second = popup->GetNextProgress();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(FailedChecks().empty());
    // Both parts are handed out, so a third request gives null and reports a failed check.
    EXPECT_EQ(popup->GetNextProgress(), nullptr);
    EXPECT_EQ(FailedChecks(), std::vector<std::string>{"CPopupProgressBar::GetNextProgress(void) Returned NULL"});

    first->SetRange(0, 10, L"");
    EXPECT_TRUE(first->Update(0));
    EXPECT_TRUE(first->Update(10));
    first->Done();
    second->SetRange(0, 10, L"");
    EXPECT_TRUE(second->Update(5));
    second->Done();
    // The first part covers 0 to 199 and the second 200 to 399. Position 5 of 10 in the second is
    // 200 + 199 * 5 / 10 = 299, rounded down. Done sends the end of the slice again even when
    // Update has already reached it.
    const std::vector<std::pair<int, std::wstring>> expected = {
        {0, L""}, {199, L""}, {199, L""}, {299, L""}, {399, L""}};
    EXPECT_EQ(Last().updates, expected);
    EXPECT_EQ(windows.size(), 1u);
}

TEST_F(ProgressDisplays, PartsAreOnlyHandedOutInMultiPartMode)
{
    auto popup = CPopupProgressBar::Create(L"One");
    popup->SetRange(0, 10, L"");
    EXPECT_EQ(popup->GetNextProgress(), nullptr);
    ASSERT_FALSE(FailedChecks().empty());
    EXPECT_EQ(FailedChecks().front(), "isMulti_");

    // A part split in turn hands out its own parts; its end is the next one's start less one.
    popup->StartMulti(2, L"");
    popup->Show();
    auto part = popup->GetNextProgress();
    part->StartMulti(2, L"");
    // Drops the failure provoked above, so that the comparison at the end sees only the part's
    // own.
    FailedChecks().clear();
    auto inner = part->GetNextProgress();
    inner->Done();
    // The outer part covers 0 to 199; its first half ends one short of the second's start at 100.
    EXPECT_EQ(Last().updates.back().first, 99);
    part->GetNextProgress();
    EXPECT_EQ(part->GetNextProgress(), nullptr);
    EXPECT_EQ(FailedChecks(), std::vector<std::string>{"bvSubProgressBar::GetNextProgress Returned NULL"});
}

TEST_F(ProgressDisplays, MessagesReachAShownDialogWithTheNextUpdate)
{
    auto popup = CPopupProgressBar::Create(L"Writing");
    // With no window open, Update answers false, just as it does after a cancel.
    EXPECT_FALSE(popup->Update(1));
    EXPECT_FALSE(popup->IsShown());
    popup->SetRange(0, 100, L"Starting");
    popup->Show();
    EXPECT_EQ(Last().message, L"Starting");
    popup->SetMessage(L"Line 20");
    EXPECT_TRUE(popup->Update(20));
    EXPECT_TRUE(popup->Update(30));
    // A message goes out with one update only; the next carries an empty text.
    const std::vector<std::pair<int, std::wstring>> expected = {{20, L"Line 20"}, {30, L""}};
    EXPECT_EQ(Last().updates, expected);

    // A new range applies from the next Show only.
    popup->SetRange(0, 5, L"Again");
    EXPECT_EQ(windows.size(), 1u);
    popup->Show();
    ASSERT_EQ(windows.size(), 2u);
    // Show replaces the window, and the earlier one is destroyed rather than reused.
    EXPECT_FALSE(windows[0]->open);
    EXPECT_EQ(Last().maximum, 5);
    EXPECT_EQ(Last().message, L"Again");

    // A part's Show opens the parent's dialog again with the part's message.
    popup->StartMulti(3, L"");
    auto part = popup->GetNextProgress();
    part->SetRange(0, 10, L"Part one");
    part->Show();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(Last().message, L"Part one");
    EXPECT_EQ(Last().maximum, 600);

    Last().cancelled = true;
    // The cancel reaches the caller through the part, but the window stays open until the popup is
    // hidden.
    EXPECT_FALSE(part->Update(3));
    EXPECT_TRUE(Last().open);
    popup->Hide();
    EXPECT_FALSE(Last().open);
    // Hiding twice does no harm.
    popup->Hide();
    EXPECT_FALSE(popup->Update(1));
}

TEST_F(ProgressDisplays, DestroyingAShownDisplayClosesItsDialog)
{
    auto popup = CPopupProgressBar::Create(L"Simulating");
    popup->Show();
    auto composite = bv::gui::CompositeBar::Create(L"Export", 2);
    composite->Show();
    ASSERT_EQ(windows.size(), 2u);
    popup.reset();
    EXPECT_FALSE(windows[0]->open);
    auto child = composite->GetChildBar(0, L"");
    composite.reset();
    EXPECT_TRUE(windows[1]->open);  // the part keeps its composite alive
    child.reset();
    EXPECT_FALSE(windows[1]->open);
}

TEST_F(ProgressDisplays, CompositePartsShareTheirEnds)
{
    auto composite = bv::gui::CompositeBar::Create(L"Export", 6);
    EXPECT_EQ(composite->GetMaximum(), 1200);
    EXPECT_FALSE(composite->Update(0));
    composite->Show();
    EXPECT_EQ(Last().maximum, 1200);
    EXPECT_TRUE(composite->IsActive());

    auto first = composite->GetChildBar(0, L"");
    first->SetRange(0, 3, L"");
    EXPECT_TRUE(first->Update(1));
    first->Done();
    auto last = composite->GetChildBar(5, L"");
    last->SetRange(10, 20, L"");
    EXPECT_TRUE(last->Update(15));
    last->Done();
    // Unlike a popup's parts, these end where the next begins: part 0 covers 0 to 200 and part 5
    // covers 1000 to 1200. Position 1 of 3 gives 66, rounded down; 15 in the range 10 to 20 is
    // halfway, so 1100.
    const std::vector<std::pair<int, std::wstring>> expected = {{66, L""}, {200, L""}, {1100, L""}, {1200, L""}};
    EXPECT_EQ(Last().updates, expected);
}

TEST_F(ProgressDisplays, ACompositeStaysCancelledUntilTheNextShow)
{
    auto composite = bv::gui::CompositeBar::Create(L"Export", 1);
    EXPECT_FALSE(composite->Update(0));
    composite->Show();
    EXPECT_TRUE(composite->IsActive());
    Last().cancelled = true;
    EXPECT_FALSE(composite->Update(10));
    // The window would now accept updates again, yet the composite remembers the refusal; only
    // Show clears it.
    Last().cancelled = false;
    EXPECT_FALSE(composite->IsActive());
    composite->Show();
    EXPECT_TRUE(composite->IsActive());

    // Hidden by reaching its maximum, the dialog no longer counts as active.
    Last().shown = false;
    EXPECT_FALSE(composite->IsActive());
}

TEST_F(ProgressDisplays, AWaitingMessageUpdatesTwiceAndRepaints)
{
    auto composite = bv::gui::CompositeBar::Create(L"Export", 2);
    composite->Show();
    auto plain = composite->GetChildBar(0, L"");
    plain->SetRange(0, 10, L"Analyzing");
    EXPECT_TRUE(plain->Update(5));
    EXPECT_TRUE(plain->Update(10));
    // The waiting text is sent at position 100, then the same position again with an empty text,
    // followed by one repaint. The later update has no text waiting and is sent once.
    const std::vector<std::pair<int, std::wstring>> twice = {{100, L"Analyzing"}, {100, L""}, {200, L""}};
    EXPECT_EQ(Last().updates, twice);
    EXPECT_EQ(Last().repaints, 1);

    // A part made with its own message keeps it.
    Last().updates.clear();
    auto own = composite->GetChildBar(1, L"Writing");
    own->SetRange(0, 10, L"Ignored");
    own->SetMessage(L"Also ignored");
    EXPECT_TRUE(own->Update(0));
    const std::vector<std::pair<int, std::wstring>> ownText = {{200, L"Writing"}, {200, L""}};
    EXPECT_EQ(Last().updates, ownText);

    // An empty message withdraws one that waits.
    Last().updates.clear();
    composite->SetMessage(L"Soon");
    plain->SetMessage(L"");
    EXPECT_TRUE(own->Update(10));
    // The waiting message is shared through the composite: the empty text set on one part
    // withdraws what the composite had set, so the other part sends a single update and the
    // repaint count stays at 2.
    EXPECT_EQ(Last().updates.size(), 1u);
    EXPECT_EQ(Last().repaints, 2);
}

TEST_F(ProgressDisplays, ReliefHooksShowTheCompositeThroughItsParts)
{
    InstallReliefHooks();
    ASSERT_TRUE(GetReliefUi().createCompositeBar);
    auto bar = GetReliefUi().createCompositeBar(L"Export Relief", 3);
    bar->Show();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(Last().maximum, 600);
    auto part = bar->GetChildBar(2, L"Writing File");
    part->SetRange(0, 4, L"Writing File");
    part->Show();
    // The part's Show opens a second window for the composite, already carrying the part's
    // message. That is why the updates below have empty texts.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(Last().message, L"Writing File");
    EXPECT_TRUE(part->Update(2));
    EXPECT_TRUE(part->IsShown());
    part->Done();
    // Part 2 of 3 covers 400 to 600, so position 2 of 4 gives 500 and Done gives 600.
    const std::vector<std::pair<int, std::wstring>> expected = {{500, L""}, {600, L""}};
    EXPECT_EQ(Last().updates, expected);
    EXPECT_EQ(part->GetNextProgress(), nullptr);
    // The part holds on to its composite, so both have to be released before the window closes.
    part.reset();
    bar.reset();
    EXPECT_FALSE(Last().open);
}

}  // namespace
