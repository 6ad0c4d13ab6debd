#pragma once
// What the relief code shows the user (a message box, a progress dialog of
// parts, the smoothing dialog, a redraw) goes through these hooks, which the
// application installs at start-up; texts are translated through the library's
// translator. Without hooks the library runs headless: messages go to the log,
// nothing is displayed and the smoothing dialog counts as cancelled.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class bvProgressBar;

// A progress dialog made of parts, equal unless given shares.
class ReliefCompositeBar {
public:
    virtual ~ReliefCompositeBar() = default;
    // The parts' shares of the bar, from their measured shares of the time
    // (any positive scale), one for each part; before any part is taken.
    virtual void SetShares(const std::vector<double>& shares) { (void)shares; }
    // The display of part `index`; a non-empty message is shown for it.
    virtual std::shared_ptr<bvProgressBar> GetChildBar(int index, std::wstring message) = 0;
    virtual void Show() = 0;
    virtual void Done() = 0;
    // From now on the dialog takes no Cancel and says that the work is
    // finishing: called just before a result that cannot be withdrawn goes in.
    // False when the user's Cancel was heard, pressed before the dialog
    // could show that: the result must then not go in.
    virtual bool Finishing() { return true; }
};

struct ReliefUi {
    // An OK box, centred, without a parent.
    std::function<void(const std::wstring& text, const std::wstring& title)> messageBox;
    std::function<std::shared_ptr<ReliefCompositeBar>(const std::wstring& title, int parts)> createCompositeBar;
    // The modal smoothness dialog (slider 1 to 100) started at `level`; true when
    // closed with OK, the chosen value then in `level`.
    std::function<bool(const std::wstring& title, int& level)> editSmoothLevel;
    // Gives the main window the keyboard focus while a progress display is up.
    std::function<void()> focusMainFrame;
    // Redraws the 3-D view at once.
    std::function<void()> refreshView;
};

// Install before any relief work starts; not guarded against concurrent use.
void SetReliefUi(ReliefUi ui);
const ReliefUi& GetReliefUi();

// The translation of an English text (bv::Translate).
std::wstring ReliefText(const char* english);
void ReliefMessage(const std::wstring& text, const std::wstring& title);
