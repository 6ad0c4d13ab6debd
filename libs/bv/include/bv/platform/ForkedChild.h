#pragma once
// Work run in a forked copy of this process: a process can be ended at once
// whatever it is doing (a decoder that never stops to ask, a library that
// works for seconds between looks at its break flag), gives all its memory
// back as it ends, and takes a crash with it. The child sends what it makes
// through a pipe; the caller's thread reads it as it comes, weighs what the
// child has taken, and ends the child at a Cancel. Both ends are this
// program, so each use keeps its own way of putting its values on the pipe.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace bv {

enum class ForkedChildStart { Started, NoPipe, NoProcess };

class ForkedChild {
public:
    ForkedChild() = default;
    // The child, if it still runs, is ended and reaped: no way out of the
    // caller leaves it running or unreaped.
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // Forks a child that runs `work` with the pipe's write end and then ends
    // with status 0 (4 when `work` threw: the child must never return into
    // its parent's code). Whatever this process has buffered in stdio is
    // written out first, so that the child does not write it a second time.
    // Call once; Restart starts the work again.
    ForkedChildStart Start(std::function<void(int fd)> work);

    // Whether the child has stopped for good on a lock. A lock another thread
    // of this process held at the fork comes to the child held (a sanitizer's
    // allocator, a library's own), and nothing is left to release it: a
    // child of one thread waiting on a lock, spending no time, waits for
    // ever. True once it has waited so for a second; the caller polls.
    bool Deadlocked();
    // Ends the child and starts the same work in a new one, its output read
    // from the start; false once the work has been started kMostStarts times
    // or a new child cannot be made.
    bool Restart();
    static constexpr int kMostStarts = 3;
    // How many times the work has been started (1 for the first child).
    int Starts() const { return starts_; }

    int Pid() const { return pid_; }
    // The pipe's read end, non-blocking: a read with nothing yet there fails
    // with EAGAIN, and returns 0 once the child has ended its end.
    int Output() const { return output_; }
    // Waits until the child has sent something or ended its pipe, or
    // `timeoutMs` has passed.
    void WaitForOutput(int timeoutMs) const;

    // The resident memory the child has taken since it began, in bytes. At
    // its start it already shows the pages it shares with this process, and
    // fewer than this process shows (the files this process has mapped come
    // to it only as it touches them); its start is read before it runs any
    // work, so only its own growth counts. 0 once it has gone.
    std::uint64_t GrownBytes() const;

    // Ends the child now (SIGKILL) and waits until it has.
    void End();
    // Waits for the child to end by itself; its wait status.
    int Wait();

private:
    void CloseOutput();

    std::function<void(int fd)> work_;
    int starts_ = 0;
    int pid_ = 0;
    int output_ = -1;
    std::uint64_t startBytes_ = 0;
    // The child's time when it was first seen waiting on a lock, and since when.
    bool waiting_ = false;
    unsigned long long waitingTicks_ = 0;
    std::chrono::steady_clock::time_point waitingSince_;
};

// For the child's end: writes all of it, or ends the child (status 3), since
// a failed write means the parent has gone and nothing is left to do for it.
void WriteAllOrExit(int fd, const void* data, std::size_t n);

} // namespace bv
