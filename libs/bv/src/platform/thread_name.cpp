/*
 * Sets and reads the calling thread's name; a ScopedThreadName sets the one in restore_ when it
 * ends.
 */
#include "bv/platform/thread_name.h"

#include <pthread.h>

namespace bv {

namespace {
// Linux keeps 15 bytes and refuses longer names outright.
constexpr std::size_t MAX_NAME_BYTES = 15;
} // namespace

void SetCurrentThreadName(const std::string& name)
{
    // Cut by bytes, so a multi-byte character at the limit may be split.
    const std::string cut = name.substr(0, MAX_NAME_BYTES);
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string GetCurrentThreadName()
{
    char buf[MAX_NAME_BYTES + 1] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0)
        return {};
    return buf;
}

ScopedThreadName::ScopedThreadName(const std::string& name)
{
    SetCurrentThreadName(name);
}

ScopedThreadName::~ScopedThreadName()
{
    SetCurrentThreadName(restore_);
}

} // namespace bv
