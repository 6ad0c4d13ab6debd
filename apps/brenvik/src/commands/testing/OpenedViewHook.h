#pragma once
// For tests and benchmarks alone: the moments a user may press Cancel while
// an open prepares the view (commands/OpenedModel.h). The program sets none.
#include <functional>
#include <string>

// Run, when set, on the GUI thread as OpenedView::Prepare begins each of its
// two steps, "worker" and "buffers": where a test presses Cancel as a user
// may at that moment.
std::function<void(const std::string& step)>& WhenTheViewIsPrepared();
