/*
 * Collects the frames of a picture worker and turns them into a picture or a message. The size
 * comes first, the pixel bytes follow through Take or through Taker and Room, and Finish checks
 * that the ending fits what was collected before it hands anything out. Whichever of sized_ and
 * messaged_ is set first rules out the other kind of answer. Frames that break the order or the
 * limits end in bv::WorkerLied.
 */
#include "ImageWorkerAnswer.h"

#include <algorithm>

#include "brenvik/ImageDecode.h"
#include "bv/platform/WorkerFrameReading.h"
#include "bv/str.h"

void ImageWorkerAnswer::Take(char kind, std::string_view bytes)
{
    if (messaged_ || (sized_ && kind != char(ImageFrame::Pixels)))
        bv::WorkerLied("a frame after its answer");
    bv::WorkerPayload payload(bytes);
    switch (kind) {
    case char(ImageFrame::Size):
        size_ = payload.Get<ImageFrameSize>();
        payload.End();
        if (CheckImageSize(size_.width, size_.height) != ImageCheck::Ok)
            bv::WorkerLied("a picture size no picture is read at");
        bytes_ = std::uint64_t(size_.width) * std::uint64_t(size_.height) * 3;
        // Room relies on this reservation: without it, growing rgb_ could move the picture and
        // copy it each time.
        rgb_.reserve(static_cast<std::size_t>(bytes_));
        sized_ = true;
        return;
    case char(ImageFrame::Pixels):
        if (!sized_ || bytes.size() > bytes_ - rgb_.size())
            bv::WorkerLied("more bytes than its picture holds");
        rgb_.insert(rgb_.end(), bytes.begin(), bytes.end());
        return;
    case char(ImageFrame::Message):
        message_ = payload.Text();
        payload.End();
        // An empty message would leave a refusal with nothing to tell the user.
        if (message_.empty())
            bv::WorkerLied("an empty message");
        messaged_ = true;
        return;
    default: bv::WorkerLied("a frame of no known kind");
    }
}

bv::WorkerFrameTaker* ImageWorkerAnswer::Taker(char kind, std::uint64_t length)
{
    if (kind != char(ImageFrame::Pixels))
        return nullptr;
    // Bytes written through Room do not pass Take, so the announced length is held against the
    // space left before any of them arrive.
    if (messaged_ || !sized_ || length > bytes_ - rgb_.size())
        bv::WorkerLied("more bytes than its picture holds");
    return this;
}

std::span<char> ImageWorkerAnswer::Room(std::uint64_t left)
{
    // Within the room made for the whole picture at its size: nothing moves.
    const std::size_t at = rgb_.size();
    // Grows by one piece at most. The new bytes count as received from here on, in Fraction and in
    // Finish, even before they are written.
    rgb_.resize(at + static_cast<std::size_t>(std::min<std::uint64_t>(left, kImageFramePiece)));
    return {reinterpret_cast<char*>(rgb_.data() + at), rgb_.size() - at};
}

std::uint64_t ImageWorkerAnswer::MostBytes(char kind)
{
    switch (kind) {
    case char(ImageFrame::Size): return sizeof(ImageFrameSize);
    case char(ImageFrame::Pixels): return kImageFramePiece;
    case char(ImageFrame::Message): return bv::WorkerTextBytes({}) + bv::kMostWorkerTextBytes;
    default: return 0;
    }
}

double ImageWorkerAnswer::Fraction() const { return bytes_ ? double(rgb_.size()) / double(bytes_) : 0.0; }

bool ImageWorkerAnswer::Finish(bv::WorkerEnding ending, ReliefImage& image, std::wstring& message)
{
    // No answer at all is kept apart from a contradictory one, and so gets its own exception type.
    if ((ending == bv::WorkerEnding::Finished || ending == bv::WorkerEnding::Refused) && !sized_ && !messaged_)
        throw bv::WorkerGaveNoAnswer("no picture and no message before its end");
    if (ending == bv::WorkerEnding::Finished) {
        if (!sized_ || rgb_.size() != bytes_)
            bv::WorkerLied("a finish without its whole picture");
        // Moves the pixels out, so the object cannot give its picture a second time.
        image = ReliefImage(size_.width, size_.height, std::move(rgb_));
        return true;
    }
    // A refusal after a size frame ends here too, since such an answer holds no message.
    if (ending != bv::WorkerEnding::Refused || !messaged_)
        bv::WorkerLied("a refusal without its message");
    message = ToWide(message_);
    return false;
}
