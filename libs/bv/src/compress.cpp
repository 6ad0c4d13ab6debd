#include "bv/compress.h"

#include "bv/progress.h"

#include <spdlog/spdlog.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

namespace bv {

namespace {
constexpr std::size_t CHUNK = 32768;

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
} // namespace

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
    InputFeeder feeder(in);
    int ret = Z_OK;
    do {
        feeder.Feed(s);
        // One byte of room past the cap shows whether the stream wants more.
        const std::size_t left = maxOutput - out.size();
        const std::size_t room = left >= CHUNK ? CHUNK : left + 1;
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

} // namespace bv
