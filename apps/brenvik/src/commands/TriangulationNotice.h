#pragma once
// Save as 3D's triangulation on the worker, with the notice the user ends it
// by: "Save Now" or "Stop", no progress bar, no close box. The GUI thread
// keeps the notice and the view answering while the worker refines; a press
// of either button reaches the worker's next ask and ends the refinement,
// whatever it made kept. GUI thread only.

#include <functional>
#include <string>

#include "brenvik/ReliefTriangulation.h"

class PreviewHandover;
class wxWindow;

struct NoticedTriangulation {
    ReliefTriangulation made;
    // A button of the notice was pressed: it ended the refinement, or came
    // as the refinement ended; `made.stopped` tells which.
    bool stopped = false;
    // That button was "Save Now".
    bool saveNow = false;
    // What stopped the work otherwise (memory), for a message; empty when
    // nothing did.
    std::wstring why;
};

// The refinement of `relief` at `tolerance` (mm), behind the notice parented
// to `parent`, its previews put into `previews`; `eachPoll` runs on the GUI
// thread between the worker's turns and takes them. The notice is gone on
// return.
NoticedTriangulation TriangulateBehindNotice(wxWindow* parent, const bvReliefModel& relief, double tolerance,
                                             PreviewHandover& previews, const std::function<void()>& eachPoll);
