#pragma once
// A display polled over work on another thread, and its end. A window at the
// end of its bar takes itself for finished and hides, and a Cancel pressed
// after that would go unheard while the result is still being put in place:
// the bar stays one step short of its end for as long as the display is
// shown, and the display's answer is read the last time, with the window
// still shown and its Cancel live, just before the caller takes the result.
// The caller closes the display once the result has replaced what it
// replaces.

#include <algorithm>

#include "bv/progress.h"

namespace bv {

// The position the display shows while the work goes on, and after it has
// ended until the display is closed.
inline unsigned RunningBarPosition(double fraction, unsigned range)
{
    const unsigned last = range > 0 ? range - 1 : 0;
    return std::min(static_cast<unsigned>(std::clamp(fraction, 0.0, 1.0) * range), last);
}

// The display's last answer before the caller takes the result: false when
// the user pressed Cancel at any time until now, and the result is then thrown
// away as any cancelled work is. The display stays shown.
bool AnswerAtTheEnd(bvProgressBar& bar, double fraction, unsigned range);

// What AnswerAtTheEnd reads, for the definition the tests link in its place.
inline bool ReadTheLastAnswer(bvProgressBar& bar, double fraction, unsigned range)
{
    return bar.Update(RunningBarPosition(fraction, range));
}

} // namespace bv
