#pragma once
// Whole texts compressed as one zlib stream (deflate level 9) and back.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace bv {

class progress;

// The largest output DecompressString produces unless told otherwise.
constexpr std::size_t DEFAULT_MAX_DECOMPRESSED = std::size_t(2) << 30;

// True when the whole input was compressed into `out`.
bool CompressString(std::string_view in, std::string& out);
// The same with one progress step per 32 KiB of input; a cancel ends it with
// false and an empty output.
bool CompressString(std::string_view in, std::string& out, const std::shared_ptr<progress>& prog);

// A zlib stream (deflate level 9) of a text handed over in pieces, deflated
// on worker threads in blocks of `block` bytes. Each block is deflated with the
// 32 KiB of text before it as its dictionary and ends on a byte boundary (an
// empty stored block), as parallel gzip tools do, so that any zlib reader reads
// the blocks as one stream and the file is hardly larger. A text of one block
// gives the same bytes as CompressString.
class ParallelDeflate {
public:
    explicit ParallelDeflate(std::size_t block = std::size_t(1) << 20, int threads = 0);
    // The stream handed to `write` as its blocks are done, in order, instead
    // of kept: a file is written as it is deflated. False from `write` fails
    // the stream; Finish then gives no bytes.
    explicit ParallelDeflate(std::function<bool(std::string_view bytes)> write,
                             std::size_t block = std::size_t(1) << 20, int threads = 0);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Takes the text (which it may move from); false once a block failed.
    bool Append(std::string& text);
    // The whole stream, once every block is done; false (and `out` empty) when
    // one failed. Nothing may be appended afterwards. With a writer, `out`
    // stays empty: the stream's end has gone to the writer too.
    bool Finish(std::string& out);
    // The bytes of the stream so far, written or kept.
    std::size_t Bytes() const { return bytes_; }

private:
    struct Done {
        std::string bytes;
        std::uint32_t adler = 1;
        std::size_t size = 0;
        bool ok = false;
    };
    void Launch(bool last);
    void Collect(std::size_t keep);
    void Put(const std::string& bytes);

    std::function<bool(std::string_view)> write_;
    std::size_t bytes_ = 0;

    std::size_t block_;
    std::size_t inFlight_;
    std::string pending_;
    std::string window_;  // the last 32 KiB of text handed to a block
    std::deque<std::future<Done>> running_;
    std::string out_;
    std::uint32_t adler_ = 1;
    bool ok_ = true;
};

// True when a complete zlib stream was decompressed into `out`. On failure
// `out` holds what was decompressed before the fault. Output beyond
// `maxOutput` bytes is refused (false, logged). Bytes after the end of the
// stream are ignored: the stream's own checksum has vouched for everything
// decompressed, and a file padded or appended to after saving still opens.
bool DecompressString(std::string_view in, std::string& out,
                      std::size_t maxOutput = DEFAULT_MAX_DECOMPRESSED);

// How an inflation ended: a whole stream, input that is not one whole zlib
// stream (damaged, cut short or not compressed at all), or a stream that
// inflates past the cap. Readers that accept uncompressed text take the
// second as such text and must refuse the third.
// Refused: the taker of InflatePieces turned the text away.
enum class InflateResult { Complete, NotComplete, TooLarge, Refused };
// DecompressString with the reason of a failure.
InflateResult InflateString(std::string_view in, std::string& out,
                            std::size_t maxOutput = DEFAULT_MAX_DECOMPRESSED);
// Inflates without keeping the text: each piece goes to `take` as it is
// inflated, in an area of its own that the next piece reuses; false from
// `take` stops the inflation there (Refused). For a reader that must see the
// whole text before it is worth keeping.
// `inputRead`, when given, holds the bytes of `in` inflated so far whenever
// `take` is called, for a progress.
InflateResult InflatePieces(std::string_view in, std::size_t maxOutput,
                            const std::function<bool(std::string_view piece)>& take,
                            std::size_t* inputRead = nullptr);

} // namespace bv
