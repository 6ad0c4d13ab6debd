#pragma once
// Runs a piece of work on a thread of a small stack, so that a recursion as
// deep as its input shows on an input of moderate size: the thread overflows
// its stack, and the test program stops, where a loop keeps within it.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

inline void RunOnSmallStack(const std::function<void()>& body, std::size_t bytes = 256 * 1024)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto trampoline = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
