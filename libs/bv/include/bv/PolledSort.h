#pragma once
// A sort of millions of items takes longer than a window may go unanswered.
// This one is std::sort itself, making the same comparisons and ending in the
// same order, with each comparison told to a PollEvery; a poll that sets
// `stopped` ends it at the next comparison.
#include <algorithm>

#include "bv/PollEvery.h"

namespace bv::detail {

// False when `stopped` ended it: the range then holds its items in no
// particular order, one of them perhaps twice in place of another.
template <class It, class Less>
bool PolledSort(It first, It last, Less less, PollEvery& every, const bool& stopped)
{
    struct Stop {};
    try {
        std::sort(first, last, [&](const auto& a, const auto& b) {
            every.Done(1);
            if (stopped)
                throw Stop{};
            return less(a, b);
        });
    } catch (const Stop&) {
        return false;
    }
    return !stopped;
}

}  // namespace bv::detail
