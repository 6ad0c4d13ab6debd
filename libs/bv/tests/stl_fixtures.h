#pragma once
// Small STL files for the reader, importer and fuzz-seed tests.

#include <cstdint>
#include <array>
#include <cstring>
#include <string>
#include <vector>

struct StlRecord {
    float normal[3];
    float v[3][3];
};

// An 84-byte head (the given text padded with blanks) and the records; the
// stored count is `count` when given, else the number of records.
inline std::string BinaryStl(const std::vector<StlRecord>& records, std::int64_t count = -1,
                             const std::string& headerText = "binary test part")
{
    std::string bytes = headerText.substr(0, 80);
    bytes.resize(80, ' ');
    const auto n = static_cast<std::uint32_t>(count < 0 ? records.size() : count);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
    for (const StlRecord& r : records) {
        char record[50] = {};
        std::memcpy(record, r.normal, 12);
        std::memcpy(record + 12, r.v, 36);
        bytes.append(record, 50);
    }
    return bytes;
}

// The unit right triangle in the XY plane with the given stored normal.
inline StlRecord UnitTriangle(float nx = 0, float ny = 0, float nz = 1, float scale = 1)
{
    return {{nx, ny, nz}, {{0, 0, 0}, {scale, 0, 0}, {0, scale, 0}}};
}

// A closed box of the given size from the origin, twelve triangles facing out.
inline std::vector<StlRecord> BoxRecords(float sx, float sy, float sz)
{
    const float c[8][3] = {{0, 0, 0}, {sx, 0, 0}, {sx, sy, 0}, {0, sy, 0},
                           {0, 0, sz}, {sx, 0, sz}, {sx, sy, sz}, {0, sy, sz}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    std::vector<StlRecord> records;
    for (const auto& q : quads)
        for (const auto& tri : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            StlRecord r{};
            for (int k = 0; k < 3; ++k)
                std::memcpy(r.v[k], c[tri[k]], 12);
            records.push_back(r);
        }
    return records;
}

// The ASCII text of one facet.
inline std::string AsciiFacet(const std::string& normal, const std::string& a, const std::string& b,
                              const std::string& c)
{
    return "  facet normal " + normal + "\n    outer loop\n      vertex " + a + "\n      vertex " + b +
           "\n      vertex " + c + "\n    endloop\n  endfacet\n";
}

// A wavy sheet of 2 x cells x cells triangles facing up, one unit per cell:
// big enough for a read or a weld to take many blocks of work.
inline std::vector<StlRecord> GridRecords(int cells)
{
    const auto corner = [](int i, int j) {
        return std::array<float, 3>{float(i), float(j), float((i * 7 + j * 13) % 5) * 0.25f};
    };
    std::vector<StlRecord> records;
    records.reserve(std::size_t(2) * cells * cells);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const std::array<float, 3> a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                                       d = corner(i, j + 1);
            for (const auto& tri : {std::array{a, b, c}, std::array{a, c, d}}) {
                StlRecord r{};
                for (int k = 0; k < 3; ++k)
                    std::memcpy(r.v[k], tri[k].data(), 12);
                records.push_back(r);
            }
        }
    return records;
}

// The records as an ASCII file, normals written as zero.
inline std::string AsciiStl(const std::vector<StlRecord>& records)
{
    const auto point = [](const float* p) {
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    };
    std::string text = "solid grid\n";
    for (const StlRecord& r : records)
        text += AsciiFacet("0 0 0", point(r.v[0]), point(r.v[1]), point(r.v[2]));
    return text + "endsolid grid\n";
}
