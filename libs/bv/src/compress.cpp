#include "bv/compress.h"

#include "bv/progress.h"

#include <spdlog/spdlog.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <thread>

namespace bv {

namespace {
constexpr std::size_t CHUNK = 32768;
constexpr std::size_t kLargestArea = std::size_t(4) << 20;
constexpr std::size_t kLikelyRatio = 16;

// zlib counts input in 32-bit units; larger inputs are handed over in pieces.
class InputFeeder {
public:
    explicit InputFeeder(std::string_view in) : in_(in) {}

    // Tops up the stream's input when it has run dry; true while more input
    // remains beyond what the stream holds.
    bool Feed(z_stream& s)
    {
        if (s.avail_in == 0 && pos_ < in_.size()) {
            const std::size_t n = std::min<std::size_t>(in_.size() - pos_, UINT_MAX);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in_.data() + pos_));
            s.avail_in = static_cast<uInt>(n);
            pos_ += n;
        }
        return pos_ < in_.size();
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

// Gives the stream an output area of up to `room` bytes at the end of `out`
// and returns the size of that area.
std::size_t OpenArea(z_stream& s, std::string& out, std::size_t room)
{
    const std::size_t before = out.size();
    out.resize(before + room);
    s.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    s.avail_out = static_cast<uInt>(room);
    return room;
}

// Keeps only what the stream wrote into the last area.
void CloseArea(const z_stream& s, std::string& out)
{
    out.resize(out.size() - s.avail_out);
}

bool Compress(std::string_view in, std::string& out, progress* prog)
{
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.clear();
    if (prog) {
        const std::size_t steps = (in.size() + CHUNK - 1) / CHUNK;
        prog->SetSteps(static_cast<int>(std::min<std::size_t>(steps, INT_MAX)));
    }
    InputFeeder feeder(in);
    int ret = Z_OK;
    do {
        const bool more = feeder.Feed(s);
        OpenArea(s, out, CHUNK);
        ret = deflate(&s, more ? Z_NO_FLUSH : Z_FINISH);
        CloseArea(s, out);
        if (prog) {
            prog->Step();
            if (prog->IsCancelled()) {
                deflateEnd(&s);
                out.clear();
                return false;
            }
        }
    } while (ret == Z_OK);
    deflateEnd(&s);
    if (ret != Z_STREAM_END) {
        spdlog::warn("CompressString: deflate failed ({})", ret);
        return false;
    }
    if (prog)
        prog->Finish();
    return true;
}
constexpr std::size_t kWindow = 32768;

// One block of a parallel stream as raw deflate: primed with the text before
// it, ended by an empty stored block unless it is the last, which ends the
// stream.
bool DeflateBlock(std::string_view dictionary, std::string_view in, bool last, std::string& out)
{
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool ok = dictionary.empty() || deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dictionary.data()),
                                                         static_cast<uInt>(dictionary.size())) == Z_OK;
    InputFeeder feeder(in);
    int ret = Z_OK;
    bool more = true;
    while (ok && more) {
        more = feeder.Feed(s);
        const int mode = more ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        // Output room left over means the stream took all input and flushed.
        do {
            OpenArea(s, out, CHUNK);
            ret = deflate(&s, mode);
            CloseArea(s, out);
        } while (ret != Z_STREAM_ERROR && s.avail_out == 0);
        ok = ret != Z_STREAM_ERROR;
    }
    deflateEnd(&s);
    return ok && s.avail_in == 0 && (!last || ret == Z_STREAM_END);
}

void AppendBigEndian(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

} // namespace

ParallelDeflate::ParallelDeflate(std::size_t block, int threads)
    : ParallelDeflate(nullptr, block, threads)
{
}

ParallelDeflate::ParallelDeflate(std::function<bool(std::string_view bytes)> write, std::size_t block, int threads)
    : write_(std::move(write)),
      block_(std::max<std::size_t>(block, kWindow)),
      inFlight_(static_cast<std::size_t>(threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency())) + 1)
{
    // The zlib header of level 9 and a 32 KiB window, as CompressString writes.
    Put(std::string{static_cast<char>(0x78), static_cast<char>(0xDA)});
}

void ParallelDeflate::Put(const std::string& bytes)
{
    bytes_ += bytes.size();
    if (!write_) {
        out_ += bytes;
    } else if (ok_ && !write_(bytes)) {
        spdlog::warn("ParallelDeflate: the stream could not be written");
        ok_ = false;
    }
}

ParallelDeflate::~ParallelDeflate()
{
    for (auto& f : running_)
        if (f.valid())
            f.wait();
}

bool ParallelDeflate::Append(std::string& text)
{
    if (!ok_)
        return false;
    if (pending_.empty() && text.size() >= block_)
        pending_.swap(text);
    else
        pending_.append(text);
    text.clear();
    // A block is launched only once text follows it: the last one must end the stream.
    while (ok_ && pending_.size() > block_)
        Launch(false);
    return ok_;
}

void ParallelDeflate::Launch(bool last)
{
    std::string in;
    if (last || pending_.size() <= block_) {
        in.swap(pending_);
    } else {
        in.assign(pending_, 0, block_);
        pending_.erase(0, block_);
    }
    std::string dictionary = window_;
    if (in.size() >= kWindow) {
        window_.assign(in, in.size() - kWindow, kWindow);
    } else {
        window_ += in;
        if (window_.size() > kWindow)
            window_.erase(0, window_.size() - kWindow);
    }
    Collect(inFlight_ - 1);
    running_.push_back(std::async(std::launch::async, [in = std::move(in), dictionary = std::move(dictionary), last] {
        Done done;
        done.size = in.size();
        done.adler = static_cast<std::uint32_t>(adler32_z(1, reinterpret_cast<const Bytef*>(in.data()), in.size()));
        done.ok = DeflateBlock(dictionary, in, last, done.bytes);
        return done;
    }));
}

// Waits for the oldest blocks until at most `keep` are still running, and
// joins their bytes to the stream in order.
void ParallelDeflate::Collect(std::size_t keep)
{
    while (running_.size() > keep) {
        Done done = running_.front().get();
        running_.pop_front();
        if (!done.ok) {
            if (ok_)
                spdlog::warn("ParallelDeflate: a block failed to deflate");
            ok_ = false;
        }
        if (!ok_)
            continue;
        Put(done.bytes);
        adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, done.adler, static_cast<z_off_t>(done.size)));
    }
}

bool ParallelDeflate::Finish(std::string& out)
{
    out.clear();
    if (ok_)
        Launch(true);
    Collect(0);
    if (!ok_)
        return false;
    std::string checksum;
    AppendBigEndian(checksum, adler_);
    Put(checksum);
    if (!ok_)
        return false;
    out.swap(out_);
    return true;
}

bool CompressString(std::string_view in, std::string& out)
{
    return Compress(in, out, nullptr);
}

bool CompressString(std::string_view in, std::string& out, const std::shared_ptr<progress>& prog)
{
    return Compress(in, out, prog.get());
}

bool DecompressString(std::string_view in, std::string& out, std::size_t maxOutput)
{
    return InflateString(in, out, maxOutput) == InflateResult::Complete;
}

InflateResult InflateString(std::string_view in, std::string& out, std::size_t maxOutput)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return InflateResult::NotComplete;
    out.clear();
    // Room for a text that deflated well, taken at once: pages only count once
    // written, and growing a text of hundreds of megabytes step by step copies
    // it again and again.
    if (in.size() <= maxOutput / kLikelyRatio)
        out.reserve(in.size() * kLikelyRatio);
    InputFeeder feeder(in);
    int ret = Z_OK;
    do {
        feeder.Feed(s);
        // One byte of room past the cap shows whether the stream wants more.
        // The areas grow with the output: zlib copies the last 32 KiB of each
        // call's output into its window, which small areas would make a copy
        // of the whole text.
        const std::size_t left = maxOutput - out.size();
        const std::size_t want = std::clamp(out.size() / 4, CHUNK, kLargestArea);
        const std::size_t room = left >= want ? want : left + 1;
        OpenArea(s, out, room);
        ret = inflate(&s, Z_NO_FLUSH);
        CloseArea(s, out);
        if (out.size() > maxOutput) {
            inflateEnd(&s);
            out.resize(maxOutput);
            spdlog::warn("DecompressString: output exceeds the limit of {} bytes", maxOutput);
            return InflateResult::TooLarge;
        }
    } while (ret == Z_OK);
    inflateEnd(&s);
    return ret == Z_STREAM_END ? InflateResult::Complete : InflateResult::NotComplete;
}

InflateResult InflatePieces(std::string_view in, std::size_t maxOutput,
                            const std::function<bool(std::string_view piece)>& take, std::size_t* inputRead)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return InflateResult::NotComplete;
    // An area large enough that zlib's copy of the last 32 KiB into its window
    // costs next to nothing.
    std::string area(kLargestArea, '\0');
    std::size_t total = 0;
    InputFeeder feeder(in);
    int ret = Z_OK;
    do {
        feeder.Feed(s);
        s.next_out = reinterpret_cast<Bytef*>(area.data());
        s.avail_out = static_cast<uInt>(area.size());
        ret = inflate(&s, Z_NO_FLUSH);
        const std::size_t n = area.size() - s.avail_out;
        total += n;
        if (total > maxOutput) {
            inflateEnd(&s);
            spdlog::warn("DecompressString: output exceeds the limit of {} bytes", maxOutput);
            return InflateResult::TooLarge;
        }
        if (inputRead)
            *inputRead = static_cast<std::size_t>(s.total_in);
        if (n > 0 && !take(std::string_view(area.data(), n))) {
            inflateEnd(&s);
            return InflateResult::Refused;
        }
    } while (ret == Z_OK);
    inflateEnd(&s);
    return ret == Z_STREAM_END ? InflateResult::Complete : InflateResult::NotComplete;
}

} // namespace bv
