/*
 * Cuts the byte stream of a worker's pipe into frames: one kind byte, eight length bytes, then the
 * payload. Read takes a span from Room, fills it and reports the count to Filled, which calls
 * HeaderCame or PayloadCame at a boundary; these two flip inPayload_. Filled must never be told
 * more than the last room had left, since both boundaries are found by equality.
 */
#include "platform/WorkerFrameIntake.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bv {

bool WorkerFrameIntake::Read(int fd, std::size_t budget, Clock::time_point until)
{
    while (budget > 0 && Clock::now() < until) {
        const std::span<char> room = Room();
        // A header's room is 9 bytes, so it goes through the block, where one read may bring
        // several short frames at once.
        const bool straight = room.size() >= kBlockBytes;
        char* to = straight ? room.data() : block_.data();
        const ssize_t n = ::read(fd, to, std::min(straight ? room.size() : block_.size(), budget));
        if (n > 0) {
            budget -= static_cast<std::size_t>(n);
            if (straight) {
                Filled(static_cast<std::size_t>(n));
                continue;
            }
            // Every byte read is handed on before the round ends: none is
            // left behind when the pipe has ended.
            for (std::string_view staged(block_.data(), static_cast<std::size_t>(n)); !staged.empty();) {
                const std::span<char> next = Room();
                const std::size_t k = std::min(next.size(), staged.size());
                std::memcpy(next.data(), staged.data(), k);
                staged.remove_prefix(k);
                Filled(k);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An empty pipe that is still open gives true; its end (0 bytes) and any other error give
        // false.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

WorkerFrameProgress WorkerFrameIntake::Coming() const
{
    return inPayload_ ? WorkerFrameProgress{got_, length_} : WorkerFrameProgress{};
}

std::span<char> WorkerFrameIntake::Room()
{
    // A room partly filled is offered again first, so a taker is not asked twice for the same
    // bytes and whole_ does not grow early.
    if (roomFilled_ < room_.size())
        return room_.subspan(roomFilled_);
    roomFilled_ = 0;
    if (!inPayload_) {
        room_ = std::span<char>(header_).subspan(headerGot_);
        return room_;
    }
    // Never 0 here: HeaderCame finishes an empty frame itself, and Filled a complete one.
    const std::uint64_t left = length_ - got_;
    if (taker_) {
        room_ = taker_->Room(left);
        // An empty room would keep Read's copying loop turning forever; one too large would let
        // got_ step past length_.
        if (room_.empty() || room_.size() > left)
            throw std::logic_error("a frame's taker gave a room outside what is left of its frame");
        return room_;
    }
    const std::size_t at = whole_.size();
    // A payload of 2.5 MiB grows by 1, 1 and 0.5 MiB. HeaderCame reserved the full length, so
    // growing moves no bytes.
    whole_.resize(at + static_cast<std::size_t>(std::min<std::uint64_t>(left, kWholePieceBytes)));
    room_ = std::span<char>(whole_.data() + at, whole_.size() - at);
    return room_;
}

void WorkerFrameIntake::Filled(std::size_t n)
{
    roomFilled_ += n;
    if (!inPayload_) {
        headerGot_ += n;
        if (headerGot_ == header_.size())
            HeaderCame();
        return;
    }
    got_ += n;
    if (got_ == length_)
        PayloadCame();
}

void WorkerFrameIntake::HeaderCame()
{
    headerGot_ = 0;
    room_ = {};
    roomFilled_ = 0;
    kind_ = header_[0];
    std::memcpy(&length_, header_.data() + 1, sizeof length_);
    // A task that names no bound sends no frame.
    if (!run_.mostFrameBytes || length_ > run_.mostFrameBytes(kind_))
        throw WorkerSentNonsense("a frame longer than any answer of its kind");
    got_ = 0;
    inPayload_ = true;
    taker_ = run_.taker ? run_.taker(kind_, length_) : nullptr;
    if (!taker_)
        // Room for what was announced, in the address space only: its pages
        // are taken as its bytes come.
        whole_.reserve(static_cast<std::size_t>(length_));
    // No byte will come to make Filled notice the end of an empty payload.
    if (length_ == 0)
        PayloadCame();
}

void WorkerFrameIntake::PayloadCame()
{
    // Back to awaiting a header before the taker or run_.frame is called, so that an exception
    // from either does not leave a complete frame counted as cut short.
    inPayload_ = false;
    room_ = {};
    roomFilled_ = 0;
    WorkerFrameTaker* const taker = taker_;
    taker_ = nullptr;
    if (taker) {
        taker->End();
        return;
    }
    std::string payload;
    payload.swap(whole_);
    if (run_.frame)
        run_.frame(kind_, payload);
}

} // namespace bv
