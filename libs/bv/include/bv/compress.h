#pragma once
// Whole texts compressed as one zlib stream (deflate level 9) and back.
#include <cstddef>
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
enum class InflateResult { Complete, NotComplete, TooLarge };
// DecompressString with the reason of a failure.
InflateResult InflateString(std::string_view in, std::string& out,
                            std::size_t maxOutput = DEFAULT_MAX_DECOMPRESSED);

} // namespace bv
