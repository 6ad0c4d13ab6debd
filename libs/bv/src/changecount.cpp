#include "bv/changecount.h"

#include <atomic>

#include "check.h"

namespace {

// Counters are made on worker threads too; two of them must never share an id.
std::atomic<int> g_nextId{0};

int NewId() { return g_nextId.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

changecount::changecount() : count_(0), id_(NewId()), locked_(false) {}

changecount::changecount(const changecount& other, bool lock)
    : count_(other.count_), id_(lock ? other.id_ : NewId()), locked_(lock)
{
}

changecount& changecount::operator=(const changecount& other)
{
    if (this != &other) {
        count_ = other.count_;
        id_ = NewId();
        locked_ = false;
    }
    return *this;
}

void changecount::Snapshot(const changecount& other)
{
    count_ = other.count_;
    id_ = other.id_;
    locked_ = true;
}

int changecount::Increment()
{
    BV_CHECK(locked_ == 0);
    return ++count_;
}
