#pragma once
// What the view shows changes only when something tells it so: display
// objects added, changed or gone, the document or a command's state changed.
// The view draws a frame when the count moved since its last frame, and
// never of itself: a frame of a large model costs a second of processor.
// Any thread.

#include <cstdint>

// Counts one change of what the view shows. Changes made while the view
// draws a frame on this thread (the display objects it rebuilds for the
// frame) are part of that frame and do not count.
void MarkViewChanged();
// Counts even inside a frame: a display object let go of while a frame held
// it last is gone from the next.
void MarkViewObjectGone();
std::uint64_t ViewChangeCount();

// Held while the view draws a frame, on the drawing thread.
class ViewFrameScope {
public:
    ViewFrameScope();
    ~ViewFrameScope();
    ViewFrameScope(const ViewFrameScope&) = delete;
    ViewFrameScope& operator=(const ViewFrameScope&) = delete;
};
