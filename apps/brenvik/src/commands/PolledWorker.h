#pragma once
// Long work on a thread of its own while the GUI thread keeps a progress
// display going: the display shows the progress's fraction on the scale 0 to
// 1000 and its latest text, and its cancel button cancels the progress. The
// poll ends as soon as the worker has ended, however it ended, so a worker
// that returns without finishing its progress cannot hang the GUI thread.
// After a Cancel the display stays, saying that the work is stopping, and is
// kept answering until the worker has ended. Work that finished keeps its
// display shown until the caller has put the result in place (Take): a Cancel
// pressed at any moment while the button is live throws the result away, and
// the button is taken away, the window saying so, just before the result goes
// in.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "camlib/C3AxisSetup.h"

class bvProgressBar;
class CPopupProgressBar;
namespace bv {
class progress;
}

struct PolledRun {
    // The user pressed the display's cancel button.
    bool cancelled = false;
    // What the work threw; null when it returned.
    std::exception_ptr failure;
    // RunBehindPopupProgress's display after work that finished, still shown;
    // closed by Take or Close, or with the run.
    std::shared_ptr<CPopupProgressBar> display;
    // The fraction the work ended at, which the display goes on showing.
    double fraction = 0;
    // Where the work's share of the display's bar ends; `prepare` fills the
    // rest.
    unsigned workEnd = 1000;

    // Runs `prepare` with the rest of the display's bar (what must be made
    // before the result can be put in place quickly; false when the user
    // pressed Cancel meanwhile) and reads the display's answer the last time.
    // Unless the user pressed Cancel, the display then takes no Cancel any
    // more and says that the work is finishing, with no event handled in
    // between, and `install` (which puts the result in place) runs with the
    // window still shown; then the display closes. False after a Cancel, which
    // is kept in `cancelled`; `install` then does not run. Call it before any
    // question or message that follows the work.
    bool Take(const std::function<void()>& install = {},
              const std::function<bool(bvProgressBar&)>& prepare = {});
    // Closes the display without taking the result.
    void Close();
};

// Returns only after the worker has been joined. The display is shown with the
// message already set by the caller (SetRange) and is polled every interval.
// The work is watched for memory: stopped by the watch, or ended by a failed
// allocation, it fails with "{subject} stopped: the program was about to run
// out of memory (…)". `eachPoll`, when given, runs on the GUI thread at every
// poll before the display is updated: what the work hands over as it goes.
PolledRun RunPolled(bvProgressBar& display, const std::shared_ptr<bv::progress>& progress, int intervalMs,
                    const std::function<void()>& work, const std::string& subject = "The work",
                    const std::function<void()>& eachPoll = {});

// RunPolled behind a popup progress display titled `title`, polled ten times
// a second; the work gets the progress whose cancel the display's button sets.
// The work fills `workShare` of the bar, the step Take prepares the rest. The
// display of work that was cancelled or failed is closed on return.
PolledRun RunBehindPopupProgress(const std::wstring& title,
                                 const std::function<void(const std::shared_ptr<bv::progress>&)>& work,
                                 double workShare = 1.0);

// The last answer of a display of the scale 0 to 1000 polled over work that
// ended at `fraction` and is still shown: false when the user pressed Cancel
// at any time until now. Otherwise a popup display takes no Cancel any more
// and says that the work is finishing (ProgressWindow::Finishing: false too
// when the user pressed its Cancel before that reached the screen), and
// `install` puts the result in place. PolledRun::Take's end, for displays
// made apart from RunBehindPopupProgress.
bool InstallAtTheLastAnswer(bvProgressBar& display, double fraction, const std::function<void()>& install);

// What a display says from the moment its Cancel is taken away until the
// result is in place.
std::wstring FinishingText();

// StoppingText(), what a display shows from a Cancel until the work has
// stopped, comes with the setup calculation's texts (camlib/C3AxisSetup.h).

// The text of a failure for a message box; out of memory in the words users read.
std::wstring FailureText(const std::exception_ptr& failure);
