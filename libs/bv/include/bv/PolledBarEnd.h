#pragma once
// A display polled over work on another thread, and the end of its bar. At
// its end a window takes itself for finished and hides, so a Cancel pressed
// as the work ends would go unheard: while the work goes on the bar stays one
// step short, and the display's answer is read once more when the work has
// ended and been joined.

#include <algorithm>

#include "bv/progress.h"

namespace bv {

// The position the display shows while the work goes on.
inline unsigned RunningBarPosition(double fraction, unsigned range)
{
    const unsigned last = range > 0 ? range - 1 : 0;
    return std::min(static_cast<unsigned>(std::clamp(fraction, 0.0, 1.0) * range), last);
}

// The display's answer as it shows the work's end: false when the user pressed
// Cancel before the caller takes the result, which is then thrown away as any
// cancelled work is.
inline bool AnswerAtTheEnd(bvProgressBar& bar, double fraction, unsigned range)
{
    return bar.Update(static_cast<unsigned>(std::clamp(fraction, 0.0, 1.0) * range));
}

} // namespace bv
