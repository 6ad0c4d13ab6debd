/*
 * Writes triangles to disk as binary STL or as DXF, with the format chosen by the ending of the
 * file name. The base class drives one sequence, Open, AddFacet for each triangle, then Seal or
 * Close, and leaves the bytes of each stage to the derived writer's WriteStart, WriteFacet and
 * WriteEnd. All output passes through the shared file member, which also carries the failure mark
 * from one call to the next.
 */
#include "bv/FileWriter3d.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include <fmt/format.h>

#include "bv/Point.h"
#include "bv/platform/FileOpen.h"
#include "bv/str.h"

namespace bv {

namespace {

constexpr std::size_t kStlHeaderSize = 80;
constexpr char kStlName[] = "Brenvik Solid";

// The DXF preamble as pairs of group code and value.
constexpr const char* kDxfPreamble[][2] = {
    {"999", "DXF created by Brenvik"},
    {"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1006"}, {"9", "$INSBASE"},
    {"10", "0.0"}, {"20", "0.0"}, {"30", "0.0"}, {"9", "$EXTMIN"}, {"10", "0.0"}, {"20", "0.0"},
    {"9", "$EXTMAX"}, {"10", "1000.0"}, {"20", "1000.0"}, {"0", "ENDSEC"},
    {"0", "SECTION"}, {"2", "TABLES"}, {"0", "TABLE"}, {"2", "LTYPE"}, {"70", "1"}, {"0", "LTYPE"},
    {"2", "CONTINUOUS"}, {"70", "64"}, {"3", "Solid line"}, {"72", "65"}, {"73", "0"}, {"40", "0.000000"},
    {"0", "ENDTAB"},
    {"0", "TABLE"}, {"2", "LAYER"}, {"70", "6"}, {"0", "LAYER"}, {"2", "1"}, {"70", "64"}, {"62", "7"},
    {"6", "CONTINUOUS"}, {"0", "LAYER"}, {"2", "2"}, {"70", "64"}, {"62", "7"}, {"6", "CONTINUOUS"},
    {"0", "ENDTAB"},
    {"0", "TABLE"}, {"2", "STYLE"}, {"70", "0"}, {"0", "ENDTAB"}, {"0", "ENDSEC"},
    {"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "ENDSEC"},
    {"0", "SECTION"}, {"2", "ENTITIES"},
};

} // namespace

FileWriter3d::~FileWriter3d() = default;

bool FileWriter3d::Open(const std::wstring& path)
{
    // A writer can be reused: a file still open gets its ending and is closed before the new path
    // is opened.
    if (file.IsOpen())
        Close();
    if (!file.Open(ToUtf8(path)))
        return false;
    // A failed start still returns true because the file is open; the mark makes the next AddFacet
    // report it.
    if (!WriteStart())
        file.MarkFailed();
    return true;
}

bool FileWriter3d::AddFacet(const Point& a, const Point& b, const Point& c, const Point& normal)
{
    if (!file.IsOpen())
        return false;
    if (!WriteFacet(a, b, c, normal))
        file.MarkFailed();
    return !file.Failed();
}

bool FileWriter3d::Put(const void* data, std::size_t size) { return file.Write(data, size); }

bool FileWriter3d::Seal()
{
    // Close after an explicit Seal comes through here again, and the ending must not be written
    // twice.
    if (file.IsSealed())
        return true;
    if (!file.IsOpen())
        return false;
    if (!WriteEnd())
        file.MarkFailed();
    return file.Seal();
}

bool FileWriter3d::Close() { return Seal() && file.Commit(); }

// STL stores little-endian numbers; the machines this runs on are little-endian.
bool STLWriter::WriteStart()
{
    count = 0;
    // Holds the place of the 80-byte header and the four-byte facet count, which is known only at
    // the end.
    const char placeholder[kStlHeaderSize + 4] = {};
    return Put(placeholder, sizeof(placeholder));
}

bool STLWriter::WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal)
{
    // Twelve floats fill 48 bytes and the last two stay zero as the attribute byte count. Twelve
    // facets make a file of 84 + 12 * 50 = 684 bytes.
    unsigned char record[50] = {};
    // STL puts the normal before the corners, so the order differs from the parameters; c, the
    // fourth part, starts at byte 36.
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
    char header[kStlHeaderSize + 4] = {};
    std::memcpy(header, kStlName, sizeof(kStlName) - 1);
    std::memcpy(header + kStlHeaderSize, &count, sizeof(count));
    // Overwrites the placeholder in place. The position is then byte 84, inside the facets, so
    // nothing may be added afterwards.
    return std::fseek(GetFile(), 0, SEEK_SET) == 0 && Put(header, sizeof(header));
}

bool DXFWriter::WriteStart()
{
    std::string text;
    for (const auto& entry : kDxfPreamble)
        text += fmt::format("{}\r\n{}\r\n", entry[0], entry[1]);
    return Put(text);
}

// A triangle is a 3DFACE whose fourth corner repeats the third.
bool DXFWriter::WriteFacet(const Point& a, const Point& b, const Point& c, const Point&)
{
    // Group 8 puts the face on layer 2, which the preamble declares.
    return Put(fmt::format(" 0\r\n3DFACE\r\n 8\r\n2\r\n"
                           " 10\r\n{:.6f}\r\n 20\r\n{:.6f}\r\n 30\r\n{:.6f}\r\n"
                           " 11\r\n{:.6f}\r\n 21\r\n{:.6f}\r\n 31\r\n{:.6f}\r\n"
                           " 12\r\n{:.6f}\r\n 22\r\n{:.6f}\r\n 32\r\n{:.6f}\r\n"
                           " 13\r\n{:.6f}\r\n 23\r\n{:.6f}\r\n 33\r\n{:.6f}\r\n",
                           a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, c.x, c.y, c.z));
}

bool DXFWriter::WriteEnd() { return Put(std::string("0\r\nENDSEC\r\n0\r\nEOF\r\n")); }

// The path only selects the type: the writer comes back unopened, and the caller must still call
// Open. An unknown ending gives null.
std::shared_ptr<FileWriter3d> CreateFileWriter3d(const std::wstring& path)
{
    const std::size_t first = path.find_first_not_of(L" \t\r\n");
    const std::size_t last = path.find_last_not_of(L" \t\r\n");
    if (first == std::wstring::npos || last - first + 1 < 4)
        return nullptr;
    const std::wstring trimmed = path.substr(first, last - first + 1);
    // The last non-empty piece between dots.
    std::size_t end = trimmed.size();
    while (end > 0 && trimmed[end - 1] == L'.')
        --end;
    // For "part.STL.." end is 8, the search from index 7 finds the dot at 4, and the three
    // characters after it are the extension.
    const std::size_t dot = trimmed.rfind(L'.', end == 0 ? 0 : end - 1);
    if (dot == std::wstring::npos)
        return nullptr;
    std::wstring ext = trimmed.substr(dot + 1, end - dot - 1);
    for (wchar_t& ch : ext)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    if (ext == L"stl")
        return std::make_shared<STLWriter>();
    if (ext == L"dxf")
        return std::make_shared<DXFWriter>();
    return nullptr;
}

} // namespace bv
