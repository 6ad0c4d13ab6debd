// The STEP import in a child process: its reports, log lines, meshed solids
// and result come back through a pipe, as frames of a kind, a length and a
// payload. Both ends are this program, so values travel as their bytes.
#include "StepChildProcess.h"

#include <Standard_Failure.hxx>
#include <fmt/format.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "StepImportOcc.h"
#include "StepProgress.h"
#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "bv/platform/ForkedChild.h"
#include "bv/platform/memory_info.h"

namespace {

// Vectors of these types are written and read back as raw memory, which is defined only for
// trivially copyable types. A pointer member would still pass this check, yet would mean nothing
// in the other process.
static_assert(std::is_trivially_copyable_v<CFace2> && std::is_trivially_copyable_v<Pointf>);

// Each value is the first byte of a frame's header. A new kind needs a writer in FrameWriter and a
// case in FrameReader::Take, which throws on a byte it does not know.
enum class Frame : char { Progress = 'P', Log = 'L', Solid = 'S', Result = 'R' };
// Nine bytes, the kind and then the payload's length, packed without padding. That is why the
// length is copied with memcpy and not read through a struct.
constexpr std::size_t kHeader = 1 + sizeof(std::uint64_t);

// The child's end.
class FrameWriter {
public:
    // The descriptor is borrowed: nothing in this class closes it.
    explicit FrameWriter(int fd) : fd_(fd) {}

    // The payload is 4 + 8 = 12 bytes, so a whole progress frame is 21 bytes with its header.
    void Progress(StepImportPhase phase, double fraction)
    {
        const std::int32_t p = static_cast<std::int32_t>(phase);
        Header(Frame::Progress, sizeof p + sizeof fraction);
        Write(&p, sizeof p);
        Write(&fraction, sizeof fraction);
    }
    void Log(spdlog::level::level_enum level, std::string_view text)
    {
        const std::int32_t l = level;
        // The text carries its own length inside the payload, for Payload::Text to read. The three
        // letters "abc" make a payload of 4 + 8 + 3 = 15 bytes.
        Header(Frame::Log, sizeof l + sizeof(std::uint64_t) + text.size());
        Write(&l, sizeof l);
        Text(text);
    }
    void Result(const StepImportResult& result)
    {
        const std::int32_t s = static_cast<std::int32_t>(result.status);
        Header(Frame::Result, sizeof s + sizeof(std::uint64_t) + result.message.size());
        Write(&s, sizeof s);
        Text(result.message);
    }
    // Written straight from the solid's vectors: a large solid is not copied.
    void Solid(const StepSolidMesh& mesh)
    {
        // The header goes out before the payload, so the length is summed up first. The three
        // counts are those of the triangles, the open lines and the closed lines; each line adds a
        // count of its own. Two triangles and one open line of three points give 24 + 2 *
        // sizeof(CFace2) + 8 + 3 * sizeof(Pointf).
        std::uint64_t length = 3 * sizeof(std::uint64_t) + mesh.triangles.size() * sizeof(CFace2);
        for (const auto* lines : {&mesh.open, &mesh.closed})
            for (const CPolylinef& line : *lines)
                length += sizeof(std::uint64_t) + line.points.size() * sizeof(Pointf);
        // This length must match exactly what is written below, or the reader would look for the
        // next header in the wrong place.
        Header(Frame::Solid, length);
        Vector(mesh.triangles);
        // Open lines first, then closed ones: Take reads them back in this order, and nothing in
        // the frame tells them apart.
        for (const auto* lines : {&mesh.open, &mesh.closed}) {
            Count(lines->size());
            for (const CPolylinef& line : *lines)
                Vector(line.points);
        }
    }

private:
    void Header(Frame kind, std::uint64_t length)
    {
        char header[kHeader];
        header[0] = static_cast<char>(kind);
        std::memcpy(header + 1, &length, sizeof length);
        Write(header, sizeof header);
    }
    void Count(std::uint64_t n) { Write(&n, sizeof n); }
    void Text(std::string_view text)
    {
        Count(text.size());
        Write(text.data(), text.size());
    }
    template <class T>
    void Vector(const std::vector<T>& values)
    {
        Count(values.size());
        Write(values.data(), values.size() * sizeof(T));
    }
    void Write(const void* data, std::size_t n) { bv::WriteAllOrExit(fd_, data, n); }
    int fd_;
};

// Turns the import's log lines into frames. The base class holds its mutex around sink_it_, so two
// threads that log do not mix the bytes of their lines.
class PipeSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit PipeSink(FrameWriter& out) : out_(out) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // Only the bare message is sent, without time or level text: the parent's logger puts its
        // own pattern around it.
        out_.Log(msg.level, std::string_view(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}

private:
    // Held by reference, so the writer must outlive the logger. RunChild declares the writer first
    // for that reason.
    FrameWriter& out_;
};

std::string MemoryMessage(const std::string& fileName, double limit)
{
    return fmt::format("{} needs more than {} to import, all the memory this computer had left when the import "
                       "began.",
                       fileName, bv::FormatMemorySize(limit));
}

// The child: the whole import, every report and line sent on as it comes.
void RunChild(int fd, const std::string& path, std::size_t maxTriangles,
                           spdlog::level::level_enum level)
{
    FrameWriter out(fd);
    auto log = std::make_shared<spdlog::logger>("step", std::make_shared<PipeSink>(out));
    // Filtering here keeps lines the parent would not show from crossing the pipe at all.
    log->set_level(level);
    const std::string fileName = std::filesystem::path(path).filename().string();
    auto last = std::chrono::steady_clock::now();
    StepImportPhase shown = StepImportPhase::Reading;
    const StepReport report = [&](StepImportPhase phase, double fraction) {
        const auto now = std::chrono::steady_clock::now();
        // A new phase is sent at once; within a phase, reports less than 50 / 2 = 25 ms after the
        // last one are dropped. At half the parent's interval, a fresh value is usually there when
        // the parent next asks its caller.
        if (phase != shown || now - last >= std::chrono::milliseconds(kStepProgressIntervalMs / 2)) {
            out.Progress(phase, fraction);
            shown = phase;
            last = now;
        }
        // The child never cancels by itself: a no from the caller is carried out by the parent,
        // which ends this process.
        return true;
    };
    StepImportResult result;
    try {
        // Solids leave through the callback as they are meshed. The parent builds the objects in
        // its own model, since nothing put into a model here would reach it.
        CPolygonModel2 unused;
        result = ImportStepFile(path, maxTriangles, unused, report, *log,
                                [&](StepSolidMesh&& mesh) { out.Solid(mesh); });
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives; otherwise running out of memory would be reported as Broken.
        result = {StepImportStatus::TooLarge, MemoryMessage(fileName, double(bv::GetComputerMemoryBytes()))};
    } catch (const std::exception& e) {
        result = {StepImportStatus::Broken, fmt::format("{} could not be imported: {}", fileName, e.what())};
    } catch (...) {
        result = {StepImportStatus::Broken, fmt::format("{} could not be imported.", fileName)};
    }
    // Sent on every path that gets here, caught exceptions included, and after all other frames. A
    // pipe that ends without it tells the parent that the import was cut short.
    out.Result(result);
}

// The parent's end: what has come so far, read as whole frames.
class FrameReader {
public:
    StepImportPhase phase = StepImportPhase::Reading;
    double fraction = 0;
    std::vector<StepSolidMesh> solids;
    // Still false when the pipe has ended means that the child gave no answer, and its exit status
    // has to explain why.
    bool hasResult = false;
    StepImportResult result;

    // False once the pipe has ended.
    bool ReadAvailable(int fd)
    {
        char block[1 << 16];
        // Reads until the pipe is empty for now, so one call may take many blocks. This relies on
        // a non-blocking descriptor; on a blocking one, read would wait here and the caller's
        // progress would stall.
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n > 0) {
                pending_.insert(pending_.end(), block, block + n);
                continue;
            }
            // A signal that interrupts the read is no end of the pipe, so it is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            // Parsed once the pipe is drained, also when it has ended, so the frames that came
            // with the last bytes, the result among them, are not lost.
            Parse();
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

private:
    // Reads a payload, throwing when it ends too soon.
    class Payload {
    public:
        // A view into pending_, which must not change while the payload is read. What is taken out
        // of it is copied.
        Payload(const char* at, std::size_t size) : at_(at), left_(size) {}
        template <class T>
        T Get()
        {
            T value;
            Bytes(&value, sizeof value);
            return value;
        }
        std::string Text()
        {
            std::string text(Count(1), '\0');
            Bytes(text.data(), text.size());
            return text;
        }
        template <class T>
        void Vector(std::vector<T>& values)
        {
            // Count throws before the resize, so a false count cannot ask for more memory than the
            // bytes received justify.
            values.resize(Count(sizeof(T)));
            Bytes(values.data(), values.size() * sizeof(T));
        }
        // A count of items of this size, no more than the payload holds.
        std::size_t Count(std::size_t itemSize)
        {
            const auto n = Get<std::uint64_t>();
            // Dividing what is left avoids the overflow that multiplying n could give. The count's
            // own 8 bytes are already taken off: with 100 bytes left and items of 12, a count of 8
            // passes and 9 throws.
            if (n > left_ / itemSize)
                throw std::runtime_error("a frame from the import ended too soon");
            return static_cast<std::size_t>(n);
        }

    private:
        void Bytes(void* to, std::size_t n)
        {
            if (n > left_)
                throw std::runtime_error("a frame from the import ended too soon");
            std::memcpy(to, at_, n);
            at_ += n;
            left_ -= n;
        }
        const char* at_;
        std::size_t left_;
    };

    void Parse()
    {
        std::size_t at = 0;
        while (pending_.size() - at >= kHeader) {
            std::uint64_t length = 0;
            std::memcpy(&length, pending_.data() + at + 1, sizeof length);
            // The frame has not come whole, so it waits for the next read. The loop's condition
            // keeps the subtraction from going below zero, while adding to length could wrap. With
            // 30 bytes pending and a progress frame of 21 first, 9 remain; if they announce a
            // payload of 12, the loop stops and keeps them.
            if (length > pending_.size() - at - kHeader)
                break;
            Take(static_cast<Frame>(pending_[at]), Payload(pending_.data() + at + kHeader, length));
            at += kHeader + length;
        }
        // The taken frames are removed in one go after the loop, since each erase moves all the
        // bytes that follow.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    void Take(Frame kind, Payload payload)
    {
        switch (kind) {
        case Frame::Progress:
            phase = static_cast<StepImportPhase>(payload.Get<std::int32_t>());
            fraction = payload.Get<double>();
            break;
        case Frame::Log: {
            const auto level = static_cast<spdlog::level::level_enum>(payload.Get<std::int32_t>());
            // The text is passed as an argument and not as the format, so braces in a file name or
            // message are printed as they are.
            spdlog::default_logger()->log(level, "{}", payload.Text());
            break;
        }
        case Frame::Solid: {
            StepSolidMesh& mesh = solids.emplace_back();
            payload.Vector(mesh.triangles);
            for (auto* lines : {&mesh.open, &mesh.closed}) {
                // Each line takes at least its own 8-byte count, even with no points, so the
                // number of lines is checked against that size before room is made.
                lines->resize(payload.Count(sizeof(std::uint64_t)));
                for (CPolylinef& line : *lines)
                    payload.Vector(line.points);
            }
            break;
        }
        case Frame::Result:
            result.status = static_cast<StepImportStatus>(payload.Get<std::int32_t>());
            result.message = payload.Text();
            hasResult = true;
            break;
        default: throw std::runtime_error("the import sent a frame of no known kind");
        }
    }

    // Bytes of frames not yet whole. A large solid gathers here until its last byte has come and
    // is then copied into its mesh.
    std::vector<char> pending_;
};

// The most the child may grow by: what this computer has beyond what this
// process holds (or, on a computer played smaller than that, the computer),
// and no more than the machine has free now.
double ChildMemoryLimit(double parentBytes)
{
    const double computer = double(bv::GetComputerMemoryBytes());
    // A computer of 8 GB with 3 GB held here leaves 5 GB. One played at 256 MB while this process
    // holds 400 MB gives the full 256 MB, not a negative limit. An unknown size gives 1e15, in
    // effect no limit.
    double limit = computer <= 0 ? 1e15 : (computer > parentBytes ? computer - parentBytes : computer);
    const double available = double(bv::GetAvailableMemoryBytes());
    // Zero counts as not known and does not lower the limit. With 2 GB available, the 5 GB of the
    // example above become 2 GB.
    if (available > 0)
        limit = std::min(limit, available);
    return limit;
}

}  // namespace

StepImportResult ImportStepInChildProcess(const std::string& path, std::size_t maxTriangles, CPolygonModel2& model,
                                          const std::function<bool(StepImportPhase, double)>& progress)
{
    // Done before the child is started, because a forked process inherits the signal handlers of
    // its parent.
    InstallStepFaultHandling();
    auto answer = [&](StepImportPhase phase, double fraction) { return !progress || progress(phase, fraction); };
    if (!answer(StepImportPhase::Reading, 0))
        return {StepImportStatus::Cancelled, {}};
    const std::string fileName = std::filesystem::path(path).filename().string();
    // Measured before the start, so it holds only what this process had before the import.
    const double parentBytes = double(bv::GetResidentMemoryBytes());
    const spdlog::level::level_enum level = spdlog::default_logger()->level();
    bv::ForkedChild child;
    switch (child.Start([&](int fd) { RunChild(fd, path, maxTriangles, level); })) {
    case bv::ForkedChildStart::Started: break;
    case bv::ForkedChildStart::NoPipe:
        return {StepImportStatus::Broken, fmt::format("{} could not be imported: no pipe to the import.", fileName)};
    case bv::ForkedChildStart::NoProcess:
        return {StepImportStatus::Broken, fmt::format("{} could not be imported: no process for the import.", fileName)};
    }

    const double limit = ChildMemoryLimit(parentBytes);
    // The highest growth seen so far. It is kept because the child's exit is judged by it below,
    // when the process can no longer be measured.
    double grown = 0;
    FrameReader reader;
    bool open = true;
    while (open) {
        // Waits at most one interval, so the caller is asked about every 50 ms even while the
        // child sends nothing.
        child.WaitForOutput(kStepProgressIntervalMs);
        try {
            open = reader.ReadAvailable(child.Output());
        } catch (const std::exception& e) {
            return {StepImportStatus::Broken, fmt::format("{} could not be imported: {}.", fileName, e.what())};
        }
        if (!open)
            break;
        grown = std::max(grown, double(child.GrownBytes()));
        if (grown > limit) {
            child.End();
            spdlog::warn("STEP import of {} ended: its process grew past {}", path, bv::FormatMemorySize(limit));
            return {StepImportStatus::TooLarge, MemoryMessage(fileName, limit)};
        }
        if (!answer(reader.phase, reader.fraction)) {
            child.End();
            spdlog::info("STEP import of {} cancelled", path);
            return {StepImportStatus::Cancelled, {}};
        }
        if (child.Deadlocked()) {
            spdlog::warn("STEP import of {}: its process stopped on a lock it was forked with; started again", path);
            // The new process begins the import again from the start. Solids and half-read bytes
            // of the first run must go, or solids would come twice and the new frames would be
            // read from the middle of an old one.
            reader = FrameReader();
            if (!child.Restart())
                return {StepImportStatus::Broken,
                        fmt::format("{} could not be imported: the import's process could not be run.", fileName)};
        }
    }
    const int status = child.Wait();
    if (!reader.hasResult) {
        // Ended without a word: a crash, or the system's end for a process
        // that took more memory than it had.
        const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        spdlog::error("STEP import of {} failed: its process ended {} {}", path,
                      signal ? "by signal" : "with status", signal ? signal : WEXITSTATUS(status));
        // Growth is measured only between waits, so a last jump can go unseen; passing four fifths
        // of the limit is therefore taken as running out of memory. With a limit of 4 GB, 3.3 GB
        // counts as that, and 3.1 GB with another signal as a crash.
        if (signal == SIGKILL || grown > 0.8 * limit)
            return {StepImportStatus::TooLarge, MemoryMessage(fileName, limit)};
        return {StepImportStatus::Broken, fmt::format("{} could not be imported: the import failed.", fileName)};
    }
    // The model has not been touched yet, so a no at this last call leaves it as it was.
    if (!answer(reader.phase, 1))
        return {StepImportStatus::Cancelled, {}};
    // Solids that came before a failure or refusal are dropped with the reader: only a Loaded
    // result moves them into the model.
    if (reader.result.status == StepImportStatus::Loaded)
        for (StepSolidMesh& mesh : reader.solids)
            AddSolidMeshObject(std::move(mesh), model);
    return reader.result;
}
