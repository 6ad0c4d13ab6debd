#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "bv/StlReader.h"
#include "bv/platform/FileOpen.h"
#include "bv/progress.h"
#include "StlCorners.h"

namespace {

constexpr std::size_t kHeaderBytes = 84;
constexpr std::size_t kRecordBytes = 50;

const char* const kHeaderError = "Error in STL header.";
const char* const kTooMany = "Too many faces in file.";
const char* const kFaceDataError = "Error reading face data.";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

StlReadResult Failure(const char* message) { return {message, false}; }

// Records cut short: nothing of the file is kept, so that a part with holes in
// its faces is never taken for the whole one.
StlReadResult ShortData(std::vector<CFace2>& faces, std::uint32_t declared, std::uint64_t dataEnd)
{
    faces = std::vector<CFace2>();
    StlReadResult result = Failure(kFaceDataError);
    result.dataEnd = dataEnd;
    result.declared = declared;
    result.held = (dataEnd - kHeaderBytes) / kRecordBytes;
    return result;
}

std::uint32_t ReadCount(const unsigned char* header)
{
    return std::uint32_t(header[80]) | std::uint32_t(header[81]) << 8 | std::uint32_t(header[82]) << 16 |
           std::uint32_t(header[83]) << 24;
}

float ReadFloat(const unsigned char* p)
{
    const std::uint32_t bits =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Pointf ReadPointf(const unsigned char* p) { return Pointf(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)); }

// One 50-byte record; a facet whose corners are left out is counted, every
// other one is kept as the file holds it. Its size says nothing here: the file
// carries no unit, and a facet a hundred-thousandth of a unit wide is a fine
// facet of a model drawn in metres. Facets whose corners meet are the weld's
// to drop and count, at the file's own precision.
void AddRecord(const unsigned char* record, std::vector<CFace2>& faces, StlLeftOut& leftOut)
{
    CFace2 face;
    face.normal = ReadPointf(record);
    for (int i = 0; i < 3; ++i)
        face.v[i] = ReadPointf(record + 12 * (i + 1));
    // NaN or infinite corners would poison the welding and every box after it.
    if (!bv::stl::KeepCorners(face, leftOut))
        return;
    // In double precision: squaring a tiny single-precision normal loses it.
    Point stored(face.normal);
    const double length = stored.Length();
    if (length == 0.0 || !std::isfinite(length)) {
        // The corners' turn, when they make one; a facet of no area keeps no direction.
        const Point a(face.v[0]), b(face.v[1]), c(face.v[2]);
        stored = (c - b).Cross(a - b);
    }
    const double made = stored.Length();
    face.normal = made != 0.0 && std::isfinite(made) ? Pointf(stored / made) : Pointf();
    faces.push_back(face);
}

// Never the header's count: a corrupt count must not claim memory the data cannot fill.
void Reserve(std::vector<CFace2>& faces, std::uint32_t count, std::uint64_t totalBytes)
{
    const std::uint64_t present = totalBytes > kHeaderBytes ? (totalBytes - kHeaderBytes) / kRecordBytes : 0;
    faces.reserve(faces.size() + static_cast<std::size_t>(std::min<std::uint64_t>(count, present)));
}

// Records between two looks at the cancel: a few milliseconds of reading.
constexpr std::uint32_t kBlockRecords = 4096;

// Moves the fraction to `done` of `count` records; throws once cancelled.
void PollRecords(bv::progress* progress, std::uint32_t done, std::uint32_t count)
{
    if (!progress)
        return;
    progress->CheckCancel();
    progress->SetFraction(count ? double(done) / count : 1.0);
}

std::uint64_t FileSize(std::FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

}  // namespace

StlReadResult ReadBinaryStl(const std::wstring& path, std::vector<CFace2>& faces, std::uint32_t maxFaces,
                            bv::progress* progress)
{
    faces.clear();
    std::unique_ptr<std::FILE, FileCloser> f(FileOpen(path, "rb"));
    if (!f)
        return Failure("Cannot open file for read.");
    const std::uint64_t size = FileSize(f.get());
    unsigned char header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, f.get()) != kHeaderBytes)
        return Failure(kHeaderError);
    const std::uint32_t count = ReadCount(header);
    if (count > maxFaces - 1)
        return Failure(kTooMany);
    Reserve(faces, count, size);
    StlReadResult result{"", true};
    // Records come in blocks; the result is the same as reading them one by one.
    std::vector<unsigned char> block(std::size_t(kBlockRecords) * kRecordBytes);
    for (std::uint32_t k = 0; k < count;) {
        PollRecords(progress, k, count);
        const std::uint32_t want = std::min(kBlockRecords, count - k);
        const std::size_t got = std::fread(block.data(), 1, std::size_t(want) * kRecordBytes, f.get());
        if (got < std::size_t(want) * kRecordBytes)
            return ShortData(faces, count, kHeaderBytes + std::uint64_t(k) * kRecordBytes + got);
        for (std::size_t r = 0; r < want; ++r)
            AddRecord(block.data() + r * kRecordBytes, faces, result.leftOut);
        k += want;
    }
    return result;
}

StlReadResult ReadBinaryStlFromMemory(std::string bytes, std::vector<CFace2>& faces, std::uint32_t maxFaces,
                                      bv::progress* progress)
{
    faces.clear();
    if (bytes.size() < kHeaderBytes)
        return Failure(kHeaderError);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t count = ReadCount(data);
    if (count > maxFaces - 1)
        return Failure(kTooMany);
    Reserve(faces, count, bytes.size());
    StlReadResult result{"", true};
    std::size_t offset = kHeaderBytes;
    for (std::uint32_t k = 0; k < count; ++k, offset += kRecordBytes) {
        if (k % kBlockRecords == 0)
            PollRecords(progress, k, count);
        if (bytes.size() - offset < kRecordBytes)
            return ShortData(faces, count, bytes.size());
        AddRecord(data + offset, faces, result.leftOut);
    }
    return result;
}

namespace {

// A byte that ASCII STL text can hold: printable, a blank or a byte of UTF-8.
bool IsStlTextByte(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool LooksLikeAsciiStl(std::string_view head, std::uint64_t fileSize)
{
    const std::size_t checked = std::min(head.size(), kHeaderBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    if (checked == kHeaderBytes) {
        if (fileSize >= kHeaderBytes + std::uint64_t(kRecordBytes) * ReadCount(bytes))
            return false;
        // Records cut short: a count that text could not spell (a count below
        // some 150 million has a control byte) is a binary file's, whatever
        // its header's first word says.
        for (std::size_t i = kHeaderBytes - 4; i < kHeaderBytes; ++i)
            if (!IsStlTextByte(bytes[i]))
                return false;
    }
    // A count text can spell is past any the binary reader takes: bytes that
    // are all text are a text file's, STL or not (a comment before "solid"),
    // and the text reader says where it stops.
    if (checked == 0)
        return false;
    for (std::size_t i = 0; i < checked; ++i)
        if (!IsStlTextByte(bytes[i]))
            return false;
    return true;
}
