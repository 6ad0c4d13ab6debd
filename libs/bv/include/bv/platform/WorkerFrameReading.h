#pragma once
// The reading of a worker's frames, for every task's reader: a short frame's
// payload taken whole (a large one is read in pieces by its task's
// WorkerFrameTaker), its values, counts and texts checked against what it
// holds, and one rule for the text a worker sends. Anything else throws
// WorkerSentNonsense: a worker runs a library on hostile input, which may have
// corrupted it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bv/platform/WorkerProcess.h"

namespace bv {

[[noreturn]] void WorkerLied(const char* what);

// A log line or a message is a line or a paragraph; far more is no text.
inline constexpr std::uint64_t kMostWorkerTextBytes = 64 * 1024;

// The text a worker may send: valid UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF) holding no control character (C0, DEL, C1) but a
// line break or a tab.
bool IsWorkerText(std::string_view text);
// For the worker's end: the text as that rule lets it pass, each byte that
// breaks it replaced by U+FFFD, cut at a letter's end to kMostWorkerTextBytes.
std::string AsWorkerText(std::string_view text);

// One frame's payload, read in order and whole.
class WorkerPayload {
public:
    explicit WorkerPayload(std::string_view bytes) : at_(bytes.data()), left_(bytes.size()) {}
    template <class T>
    T Get()
    {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }
    // A text as WriteWorkerText writes it.
    std::string Text();
    template <class T>
    void Vector(std::vector<T>& values)
    {
        values.resize(Count(sizeof(T)));
        Bytes(values.data(), values.size() * sizeof(T));
    }
    // A count of items of this size, no more than the payload holds.
    std::size_t Count(std::size_t itemSize);
    // The payload has been read to its end.
    void End() const;

private:
    void Bytes(void* to, std::size_t n);
    const char* at_;
    std::size_t left_;
};

} // namespace bv
