/*
 * Counts the command runs on the stack and holds back work that must wait for the outermost one to
 * return. CommandOnStack raises and lowers the count, and its destructor runs the waiting steps;
 * the closing flag lives in the same state but does not affect them.
 */
#include "CommandStack.h"

#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

namespace {

struct CommandStackState {
    bool closing = false;
    // Runs of commands on the stack, nested ones included.
    int depth = 0;
    std::vector<std::function<void()>> afterUnwind;
};

CommandStackState& StackState()
{
    static CommandStackState state;
    return state;
}

}  // namespace

void BeginProgramClosing() { StackState().closing = true; }

void EndProgramClosing() { StackState().closing = false; }

bool IsProgramClosing() { return StackState().closing; }

// A step run at once passes its exceptions to the caller; a deferred one has them logged by the
// destructor.
void WhenNoCommandOnStack(std::function<void()> then)
{
    if (StackState().depth == 0) {
        then();
        return;
    }
    StackState().afterUnwind.push_back(std::move(then));
}

CommandOnStack::CommandOnStack() { ++StackState().depth; }

CommandOnStack::~CommandOnStack()
{
    CommandStackState& state = StackState();
    // With two nested runs the inner destructor takes the depth from 2 to 1 and leaves the steps
    // waiting; the outer one reaches 0 and runs them.
    if (--state.depth > 0)
        return;
    // The list is moved out first because a step may itself run a command, whose CommandOnStack
    // would drain and change the same list during this loop.
    std::vector<std::function<void()>> due = std::move(state.afterUnwind);
    state.afterUnwind.clear();
    for (const auto& then : due) {
        try {
            then();
        } catch (...) {
            // Called while a command's run unwinds, perhaps by an exception.
            spdlog::error("A step left for after the running commands failed");
        }
    }
}
