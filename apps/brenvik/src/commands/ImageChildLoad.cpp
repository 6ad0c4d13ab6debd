// Both ends of the pipe are this program, so values travel as their bytes:
// a header (what came of the load, the picture's width and height, and the
// length of what follows), then the picture's RGB bytes or the message.
#include "ImageChildLoad.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "ImageFileLoad.h"
#include "brenvik/ImageDecode.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryWatch.h"
#include "bv/platform/ForkedChild.h"
#include "bv/platform/FsPath.h"
#include "bv/platform/memory_info.h"
#include "bv/progress.h"
#include "bv/str.h"

// Named: the build joins this file with others, whose own helpers share these names.
namespace image_child_load {

constexpr int kPollMs = 100;
constexpr auto kMemorySampleInterval = std::chrono::milliseconds(50);
// A message is a line naming the file; far more than that is no message.
constexpr std::uint64_t kMaxMessageBytes = 64 * 1024;

struct Header {
    std::int32_t loaded = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t length = 0;
};

void RunChild(int fd, const std::wstring& path)
{
    ReliefImage image;
    std::wstring message;
    Header header;
    try {
        header.loaded = LoadImageFile(path, image, message) ? 1 : 0;
    } catch (...) {
        // Said as a file the decoder could not read: the parent names memory
        // when this process was ended for what it took.
        header.loaded = 0;
        message = ImageCheckMessage(ImageCheck::Broken, WidePath(FsPath(path).filename()));
    }
    if (header.loaded) {
        header.width = image.GetWidth();
        header.height = image.GetHeight();
        header.length = image.GetByteCount();
        bv::WriteAllOrExit(fd, &header, sizeof header);
        bv::WriteAllOrExit(fd, image.GetData(), image.GetByteCount());
    } else {
        header.length = message.size() * sizeof(wchar_t);
        bv::WriteAllOrExit(fd, &header, sizeof header);
        bv::WriteAllOrExit(fd, message.data(), message.size() * sizeof(wchar_t));
    }
}

// What has come from the child so far.
class Receiver {
public:
    // False once the pipe has ended. Throws on a header no load could send.
    bool ReadAvailable(int fd)
    {
        for (;;) {
            char* to = nullptr;
            std::size_t want = 0;
            if (got_ < sizeof header_) {
                to = reinterpret_cast<char*>(&header_) + got_;
                want = sizeof header_ - got_;
            } else {
                if (got_ == sizeof header_ && payload_.empty())
                    Start();
                const std::size_t done = got_ - sizeof header_;
                if (done == payload_.size())
                    return Drain(fd);
                to = reinterpret_cast<char*>(payload_.data()) + done;
                want = payload_.size() - done;
            }
            const ssize_t n = ::read(fd, to, want);
            if (n > 0) {
                got_ += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    bool Complete() const { return got_ >= sizeof header_ && got_ - sizeof header_ == header_.length; }
    double Fraction() const
    {
        return got_ <= sizeof header_ || header_.length == 0 ? 0 : double(got_ - sizeof header_) / double(header_.length);
    }
    const Header& Head() const { return header_; }
    std::vector<unsigned char>& Payload() { return payload_; }

private:
    // Sized from the header only once the header has been checked.
    void Start()
    {
        if (header_.loaded) {
            if (CheckImageSize(header_.width, header_.height) != ImageCheck::Ok ||
                header_.length != std::uint64_t(header_.width) * std::uint64_t(header_.height) * 3)
                throw std::runtime_error("bad picture");
        } else if (header_.length > kMaxMessageBytes || header_.length % sizeof(wchar_t) != 0) {
            throw std::runtime_error("bad message");
        }
        payload_.resize(static_cast<std::size_t>(header_.length));
    }
    // All has come: whatever follows ends the pipe.
    bool Drain(int fd)
    {
        char rest[64];
        for (;;) {
            const ssize_t n = ::read(fd, rest, sizeof rest);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                throw std::runtime_error("more than was announced");
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    Header header_;
    std::size_t got_ = 0;
    std::vector<unsigned char> payload_;
};

std::string MemoryMessage(const std::wstring& fileName, std::uint64_t held)
{
    return bv::MemoryStopMessage("Loading " + ToUtf8(fileName), held);
}

ImageLoadOutcome Load(const std::wstring& path, ReliefImage& image, std::wstring& message,
                                      const std::shared_ptr<bv::progress>& progress)
{
    const std::wstring name = WidePath(FsPath(path).filename());
    const std::wstring broken = ImageCheckMessage(ImageCheck::Broken, name);
    if (progress->IsCancelled())
        return ImageLoadOutcome::Cancelled;
    const std::uint64_t computer = bv::GetComputerMemoryBytes();
    // Weighed as the program's own watch weighs it (a played computer counts
    // only what was taken since the play began), with what the child grew by.
    const std::uint64_t heldAtFork = bv::GetResidentMemoryOnThisComputer();
    const std::uint64_t limit = computer ? bv::MemoryWatchLimit(computer, heldAtFork) : 0;
    bv::ForkedChild child;
    if (child.Start([&path](int fd) { RunChild(fd, path); }) != bv::ForkedChildStart::Started) {
        message = broken;
        return ImageLoadOutcome::Refused;
    }

    Receiver receiver;
    std::uint64_t held = 0;
    auto sampled = std::chrono::steady_clock::time_point{};
    for (bool open = true; open;) {
        child.WaitForOutput(kPollMs);
        try {
            open = receiver.ReadAvailable(child.Output());
        } catch (const std::runtime_error&) {
            message = broken;
            return ImageLoadOutcome::Refused;
        }
        progress->SetFraction(receiver.Fraction());
        if (progress->IsCancelled())
            return ImageLoadOutcome::Cancelled;
        if (open && child.Deadlocked()) {
            spdlog::warn("Loading {}: the decoding process stopped on a lock it was forked with; started again",
                         ToUtf8(name));
            receiver = Receiver();
            if (!child.Restart()) {
                message = broken;
                return ImageLoadOutcome::Refused;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (limit && open && now - sampled >= kMemorySampleInterval) {
            sampled = now;
            held = bv::GetResidentMemoryOnThisComputer() + child.GrownBytes();
            if (held > limit) {
                child.End();
                throw bv::Exception(MemoryMessage(name, held));
            }
        }
    }
    const int status = child.Wait();
    if (!receiver.Complete()) {
        // Ended without its answer: a crash, or the system's end for a process
        // that took more memory than the computer had.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            throw bv::Exception(MemoryMessage(name, held));
        message = broken;
        return ImageLoadOutcome::Refused;
    }
    const Header& header = receiver.Head();
    if (!header.loaded) {
        const auto& bytes = receiver.Payload();
        message.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        return ImageLoadOutcome::Refused;
    }
    image = ReliefImage(header.width, header.height, std::move(receiver.Payload()));
    return ImageLoadOutcome::Loaded;
}

} // namespace image_child_load

ImageLoadOutcome LoadImageFileInChild(const std::wstring& path, ReliefImage& image, std::wstring& message,
                                      const std::shared_ptr<bv::progress>& progress)
{
    return image_child_load::Load(path, image, message, progress);
}
