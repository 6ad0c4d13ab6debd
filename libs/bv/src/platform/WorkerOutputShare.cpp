/*
 * Drains a worker's output pipe and logs it line by line until the share is used up. Read hands
 * each block to Take, which gathers a line in line_ across blocks and calls PassOn at its newline;
 * Finish flushes what remains and reports the excess.
 */
#include "platform/WorkerOutputShare.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bv/platform/WorkerFrameReading.h"
#include "bv/platform/WorkerProcess.h"

namespace bv {

bool WorkerOutputShare::Read(int fd, std::size_t budget, Clock::time_point until)
{
    while (budget > 0 && Clock::now() < until) {
        const ssize_t n = ::read(fd, block_.data(), std::min(block_.size(), budget));
        if (n > 0) {
            budget -= static_cast<std::size_t>(n);
            Take(block_.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Only an empty pipe that is still open counts as more to come.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

void WorkerOutputShare::Take(const char* bytes, std::size_t n)
{
    written_ += n;
    while (n > 0 && logged_ < kMostWorkerOutputBytes) {
        const std::size_t room = static_cast<std::size_t>(kMostWorkerOutputBytes - logged_);
        const char* end = static_cast<const char*>(std::memchr(bytes, '\n', std::min(n, room)));
        // The newline counts towards the share but is not kept: "ab\ncd" logs "ab" and adds 3,
        // then "cd" adds 2 and waits in line_.
        const std::size_t k = end ? static_cast<std::size_t>(end - bytes) + 1 : std::min(n, room);
        line_.append(bytes, end ? k - 1 : k);
        logged_ += k;
        bytes += k;
        n -= k;
        if (end)
            PassOn();
    }
}

void WorkerOutputShare::PassOn()
{
    // A worker's output is no text the log can trust: a library's words in
    // any encoding, or anything a corrupted worker writes.
    if (!line_.empty())
        spdlog::info("The worker wrote: {}", AsWorkerText(line_));
    line_.clear();
}

void WorkerOutputShare::Finish()
{
    // RunWorker calls this for the ending and again as it leaves, so the second call must do
    // nothing.
    if (finished_)
        return;
    finished_ = true;
    PassOn();
    if (written_ > logged_)
        spdlog::warn("The worker wrote {} bytes more to its standard output and error; they are left out of the log",
                     written_ - logged_);
}

} // namespace bv
