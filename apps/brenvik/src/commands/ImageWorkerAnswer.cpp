#include "ImageWorkerAnswer.h"

#include <cstring>

#include "brenvik/ImageDecode.h"

namespace {

// A message is a line naming the file; far more than that is no message.
constexpr std::size_t kMostMessageBytes = 64 * 1024;

// A letter a message may hold: a code point, not half of one, and no
// control character but a line break or a tab.
bool MessageLetter(wchar_t letter)
{
    const auto code = static_cast<std::uint32_t>(letter);
    if (code < 0x20)
        return letter == L'\n' || letter == L'\t';
    return code != 0x7F && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

[[noreturn]] void Lie(const char* what) { throw bv::WorkerSentNonsense(what); }

} // namespace

void ImageWorkerAnswer::Take(char kind, std::string_view payload)
{
    if (messaged_ || (sized_ && kind != char(ImageFrame::Pixels)))
        Lie("a frame after its answer");
    switch (kind) {
    case char(ImageFrame::Size):
        if (payload.size() != sizeof size_)
            Lie("a picture size of the wrong length");
        std::memcpy(&size_, payload.data(), sizeof size_);
        if (CheckImageSize(size_.width, size_.height) != ImageCheck::Ok)
            Lie("a picture size no picture is read at");
        bytes_ = std::uint64_t(size_.width) * std::uint64_t(size_.height) * 3;
        rgb_.reserve(static_cast<std::size_t>(bytes_));
        sized_ = true;
        return;
    case char(ImageFrame::Pixels):
        if (!sized_ || payload.size() > bytes_ - rgb_.size())
            Lie("more bytes than its picture holds");
        rgb_.insert(rgb_.end(), payload.begin(), payload.end());
        return;
    case char(ImageFrame::Message):
        if (payload.empty() || payload.size() > kMostMessageBytes || payload.size() % sizeof(wchar_t) != 0)
            Lie("a message of no sensible length");
        message_.resize(payload.size() / sizeof(wchar_t));
        std::memcpy(message_.data(), payload.data(), payload.size());
        for (const wchar_t letter : message_)
            if (!MessageLetter(letter))
                Lie("a message that is no text");
        messaged_ = true;
        return;
    default: Lie("a frame of no known kind");
    }
}

double ImageWorkerAnswer::Fraction() const { return bytes_ ? double(rgb_.size()) / double(bytes_) : 0.0; }

bool ImageWorkerAnswer::Finish(bv::WorkerEnding ending, ReliefImage& image, std::wstring& message)
{
    if (ending == bv::WorkerEnding::Finished) {
        if (!sized_ || rgb_.size() != bytes_)
            Lie("a finish without its whole picture");
        image = ReliefImage(size_.width, size_.height, std::move(rgb_));
        return true;
    }
    if (ending != bv::WorkerEnding::Refused || !messaged_)
        Lie("a refusal without its message");
    message = message_;
    return false;
}
