#include "bv/PngEncode.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bv/crc32.h"

// Rows are filtered and deflated one at a time, so the caller is asked
// between rows and a stop ends the work at once rather than after the whole
// picture.

namespace png_encode {

// Compressed bytes gathered before they go out as one data chunk.
constexpr std::size_t kChunkBytes = 1 << 20;

void PutBig32(std::string& out, std::uint32_t v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    out += data;
    std::uint32_t crc = 0;
    bv::Crc32Update(crc, out.data() + typeAt, 4 + data.size());
    PutBig32(out, crc);
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// The row under each of the format's five filters, and the one whose bytes,
// read as signed, sum to the least: the choice the format's authors suggest,
// which keeps smooth pictures small.
class RowFilters {
public:
    RowFilters(int width, int channels)
        : bytes(std::size_t(width) * std::size_t(channels)), step(std::size_t(channels)), previous(bytes, 0)
    {
        for (auto& row : filtered)
            row.resize(bytes + 1);
    }

    // The filtered row, its filter byte first. `row` becomes the previous row.
    const std::vector<unsigned char>& Filter(const unsigned char* row)
    {
        const long long sums[5] = {
            Apply(0, row, [](int, int, int) { return 0; }),
            Apply(1, row, [](int a, int, int) { return a; }),
            Apply(2, row, [](int, int b, int) { return b; }),
            Apply(3, row, [](int a, int b, int) { return (a + b) / 2; }),
            Apply(4, row, [](int a, int b, int c) { return Paeth(a, b, c); }),
        };
        std::size_t best = 0;
        for (std::size_t f = 1; f < 5; ++f)
            if (sums[f] < sums[best])
                best = f;
        previous.assign(row, row + bytes);
        return filtered[best];
    }

private:
    // Fills filter f's row from the prediction of each byte from the one to
    // its left (a), above (b) and above-left (c); the sum of its bytes read as
    // signed.
    template <class Predict>
    long long Apply(std::size_t f, const unsigned char* row, Predict predict)
    {
        std::vector<unsigned char>& out = filtered[f];
        out[0] = static_cast<unsigned char>(f);
        long long sum = 0;
        for (std::size_t k = 0; k < bytes; ++k) {
            const bool left = k >= step;
            const auto value = static_cast<unsigned char>(
                row[k] - predict(left ? row[k - step] : 0, previous[k], left ? previous[k - step] : 0));
            out[k + 1] = value;
            sum += std::abs(static_cast<int>(static_cast<signed char>(value)));
        }
        return sum;
    }

    std::size_t bytes;
    std::size_t step;
    std::vector<unsigned char> previous;
    std::array<std::vector<unsigned char>, 5> filtered;
};

// A deflate stream whose output goes out in data chunks.
class ImageData {
public:
    explicit ImageData(std::string& png) : png(png) { ok = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK; }
    ~ImageData()
    {
        if (ok)
            deflateEnd(&stream);
    }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    bool Add(const std::vector<unsigned char>& bytes) { return Deflate(bytes.data(), bytes.size(), Z_NO_FLUSH); }
    bool Finish()
    {
        if (!Deflate(nullptr, 0, Z_FINISH))
            return false;
        if (!pending.empty())
            PutChunk(png, "IDAT", pending);
        pending.clear();
        return true;
    }

private:
    bool Deflate(const unsigned char* data, std::size_t size, int flush)
    {
        if (!ok)
            return false;
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            unsigned char out[64 * 1024];
            stream.next_out = out;
            stream.avail_out = sizeof out;
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                return ok = false;
            pending.append(reinterpret_cast<const char*>(out), sizeof out - stream.avail_out);
            if (pending.size() >= kChunkBytes) {
                PutChunk(png, "IDAT", pending);
                pending.clear();
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_out != 0)
                return true;
        }
    }

    std::string& png;
    std::string pending;
    z_stream stream{};
    bool ok = false;
};

} // namespace png_encode

bool EncodePng(const unsigned char* pixels, int width, int height, int channels, std::string& png,
               const PngEncodePoll& going)
{
    png.clear();
    if (!pixels)
        return false;
    const std::size_t rowBytes = std::size_t(std::max(width, 0)) * std::size_t(channels);
    return EncodePngRows(
        width, height, channels, [&](int row) { return pixels + std::size_t(row) * rowBytes; }, png, going);
}

bool EncodePngRows(int width, int height, int channels, const PngRows& rowAt, std::string& png,
                   const PngEncodePoll& going)
{
    png.clear();
    if (!rowAt || width <= 0 || height <= 0 || (channels != 1 && channels != 3))
        return false;
    png.append("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    png_encode::PutBig32(header, static_cast<std::uint32_t>(width));
    png_encode::PutBig32(header, static_cast<std::uint32_t>(height));
    // 8 bits a sample; grey or RGB; deflate, adaptive filters, no interlace.
    header += {char(8), char(channels == 1 ? 0 : 2), char(0), char(0), char(0)};
    png_encode::PutChunk(png, "IHDR", header);

    png_encode::RowFilters filters(width, channels);
    png_encode::ImageData data(png);
    for (int row = 0; row < height; ++row) {
        if ((going && !going(double(row) / double(height))) || !data.Add(filters.Filter(rowAt(row)))) {
            png.clear();
            return false;
        }
    }
    if (!data.Finish()) {
        png.clear();
        return false;
    }
    png_encode::PutChunk(png, "IEND", std::string());
    return true;
}
