#pragma once
// Polls a Cancel once every so many units of work (points, edges), however
// the work falls into items: a poll per item costs too much where items are
// a million specks, and too little where one item is a million points.
#include <cstddef>
#include <functional>
#include <utility>

namespace bv::detail {

class PollEvery {
public:
    PollEvery(std::function<void()> poll, std::size_t work) : poll_(std::move(poll)), work_(work) {}

    void Done(std::size_t work)
    {
        done_ += work;
        if (done_ >= work_) {
            done_ = 0;
            if (poll_)
                poll_();
        }
    }

private:
    std::function<void()> poll_;
    std::size_t work_;
    std::size_t done_ = 0;
};

}  // namespace bv::detail
