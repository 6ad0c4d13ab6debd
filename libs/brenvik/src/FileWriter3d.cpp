/*
 * Writes triangles as STL or DXF through a temporary file, so that the target path is replaced
 * only by output written and closed without an error. Open creates the temporary file and writes
 * the format's start, AddFacet hands each triangle to the format's WriteFacet, and Close writes
 * the end and renames. A failed write is remembered until Close, which then deletes the temporary
 * file and leaves the target alone.
 */
#include "brenvik/FileWriter3d.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/Point.h"
#include "bv/platform/FileOpen.h"
#include "bv/str.h"

namespace bv {

namespace {

std::atomic<unsigned> g_tempCounter{0};

} // namespace

FileWriter3d::~FileWriter3d() { Discard(); }

bool FileWriter3d::Open(const std::wstring& path)
{
    Discard();
    target = ToUtf8(path);
    // "x": a file of that name already there is never overwritten.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        // The atomic counter gives each attempt a new number, so a name left by another process
        // costs one more try; an error other than EEXIST ends the tries.
        temp = fmt::format("{}.{}.tmp", target, g_tempCounter.fetch_add(1));
        file = FileOpen(temp, "wbx");
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return false;
    failed = false;
    // A failed start still returns true with the file open: AddFacet and Close report it.
    failed = !WriteStart();
    return true;
}

bool FileWriter3d::AddFacet(const Point& a, const Point& b, const Point& c, const Point& normal)
{
    if (!file)
        return false;
    if (!WriteFacet(a, b, c, normal))
        failed = true;
    return !failed;
}

bool FileWriter3d::Put(const void* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file) == size;
}

bool FileWriter3d::Close()
{
    if (!file)
        return false;
    bool ok = !failed && WriteEnd() && std::fflush(file) == 0 && !std::ferror(file);
    // fclose stands before ok so that the file is closed even after an earlier failure.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    spdlog::error("Writing {} failed", target);
    std::remove(temp.c_str());
    return false;
}

void FileWriter3d::Discard()
{
    if (!file)
        return;
    std::fclose(file);
    file = nullptr;
    std::remove(temp.c_str());
}

// STL stores little-endian floats; the machines this runs on are little-endian.
bool STLWriter::WriteStart()
{
    count = 0;
    char header[80] = {};
    fmt::format_to_n(header, sizeof(header) - 1, "Brenvik relief");
    const unsigned zero = 0;
    return Put(header, sizeof(header)) && Put(&zero, sizeof(zero));
}

bool STLWriter::WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal)
{
    // Four points of 12 bytes fill 48, b for instance starting at byte 24; the last two bytes stay
    // zero.
    unsigned char record[50] = {};
    const Point* parts[4] = {&normal, &a, &b, &c};
    for (int p = 0; p < 4; ++p) {
        const float xyz[3] = {static_cast<float>(parts[p]->x), static_cast<float>(parts[p]->y),
                              static_cast<float>(parts[p]->z)};
        std::memcpy(record + 12 * p, xyz, sizeof(xyz));
    }
    ++count;
    return Put(record, sizeof(record));
}

bool STLWriter::WriteEnd()
{
    // The count is known only now, so it overwrites the zero WriteStart put after the 80-byte
    // header.
    return std::fseek(GetFile(), 80, SEEK_SET) == 0 && Put(&count, sizeof(count));
}

bool DXFWriter::WriteStart()
{
    static const char start[] = "0\nSECTION\n2\nENTITIES\n";
    return Put(start, sizeof(start) - 1);
}

// A triangle is a 3DFACE whose fourth corner repeats the third.
bool DXFWriter::WriteFacet(const Point& a, const Point& b, const Point& c, const Point&)
{
    const std::string text = fmt::format(
        "0\n3DFACE\n8\n0\n10\n{}\n20\n{}\n30\n{}\n11\n{}\n21\n{}\n31\n{}\n12\n{}\n22\n{}\n32\n{}\n13\n{}\n23\n{}\n33\n{}\n",
        a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, c.x, c.y, c.z);
    return Put(text.data(), text.size());
}

bool DXFWriter::WriteEnd()
{
    static const char end[] = "0\nENDSEC\n0\nEOF\n";
    return Put(end, sizeof(end) - 1);
}

} // namespace bv
