// bench_rough_models FOLDER
//
// Writes the two models bench_rough is measured on, as binary STL files of
// about a million triangles each, into FOLDER:
//   terrain.stl          a smooth 200 x 200 mm height field between z 5 and 25
//   sphere_on_plate.stl  a hemisphere of radius 40 on a 120 x 120 mm plate
// and prints the triangle count of each.

#include <cmath>
#include <cstdio>
#include <string>

#include "bv/FileWriter3d.h"
#include "bv/Point.h"
#include "bv/str.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Facet(bv::STLWriter& out, const Point& a, const Point& b, const Point& c, long long& count)
{
    Point n = (b - a).Cross(c - a);
    if (!n.Normalize())
        return true;
    ++count;
    return out.AddFacet(a, b, c, n);
}

long long WriteTerrain(const std::string& path)
{
    bv::STLWriter out;
    if (!out.Open(ToWide(path)))
        return -1;
    const int n = 707;  // 2 n^2 triangles
    const double step = 200.0 / n;
    const auto at = [&](int i, int j) {
        const double x = i * step, y = j * step;
        return Point(x, y, 15.0 + 6.0 * std::sin(x / 17.0) * std::cos(y / 23.0) + 4.0 * std::sin((x + 2 * y) / 31.0));
    };
    long long count = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (!Facet(out, at(i, j), at(i + 1, j), at(i + 1, j + 1), count) ||
                !Facet(out, at(i, j), at(i + 1, j + 1), at(i, j + 1), count))
                return -1;
        }
    }
    return out.Close() ? count : -1;
}

long long WriteSphereOnPlate(const std::string& path)
{
    bv::STLWriter out;
    if (!out.Open(ToWide(path)))
        return -1;
    const double r = 40.0;
    const int rings = 500, sectors = 1000;  // 2 rings sectors triangles, fewer at the pole
    const auto at = [&](int i, int j) {
        const double polar = 0.5 * kPi * i / rings, azimuth = 2 * kPi * j / sectors;
        const double s = std::cos(polar);
        return Point(r * s * std::cos(azimuth), r * s * std::sin(azimuth), r * std::sin(polar));
    };
    long long count = 0;
    if (!Facet(out, {-60, -60, 0}, {60, -60, 0}, {60, 60, 0}, count) ||
        !Facet(out, {-60, -60, 0}, {60, 60, 0}, {-60, 60, 0}, count))
        return -1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sectors; ++j) {
            if (!Facet(out, at(i, j), at(i, j + 1), at(i + 1, j + 1), count) ||
                !Facet(out, at(i, j), at(i + 1, j + 1), at(i + 1, j), count))
                return -1;
        }
    }
    return out.Close() ? count : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_rough_models FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long long terrain = WriteTerrain(folder + "/terrain.stl");
    const long long sphere = WriteSphereOnPlate(folder + "/sphere_on_plate.stl");
    if (terrain < 0 || sphere < 0) {
        std::fprintf(stderr, "bench_rough_models: cannot write into %s\n", folder.c_str());
        return 1;
    }
    std::printf("terrain.stl %lld sphere_on_plate.stl %lld\n", terrain, sphere);
    return 0;
}
