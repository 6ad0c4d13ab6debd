// A model keeps every facet its file holds apart through everything done to
// it after the Open: turns, scaling, an arrangement, a save and reopen, and
// the machining mesh, whatever its size (1e-5 to 1e5 across, as a file in metres or in
// micrometres gives) and whichever unit it is read in. The oracle reads the
// facets' float corners itself and sums area and volume in long double; it
// shares no rule or code with any weld.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/IndexedPolygonObject.h"
#include "bv/Matrix.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/StlReader.h"
#include "bv/str.h"
#include "camlib/PolygonGeometry.h"

#include "../../bv/tests/temp_dir.h"

namespace {

using Vec = std::array<double, 3>;
using Facet = std::array<Vec, 3>;
using FloatFacet = std::array<std::array<float, 3>, 3>;

Vec Lerp(const Vec& a, const Vec& b, double t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// A closed surface of quads (u, v) -> point, each quad two facets, wound
// outward; `wrapU`/`wrapV` close it on itself.
template <class At>
std::vector<Facet> Grid(int nu, int nv, At at)
{
    std::vector<Facet> out;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const Vec a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    return out;
}

// A torus, a fine tessellation of many facets of every direction.
std::vector<Facet> Torus(std::mt19937& rng)
{
    const int nu = std::uniform_int_distribution<int>(24, 90)(rng);
    const int nv = std::uniform_int_distribution<int>(12, 40)(rng);
    const double r = std::uniform_real_distribution<double>(0.15, 0.4)(rng);
    return Grid(nu, nv, [&](int i, int j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        const double w = 1 + r * std::cos(v);
        return Vec{w * std::cos(u), w * std::sin(u), r * std::sin(v)};
    });
}

// A plate a fiftieth to a tenth of its width thick, every side cut in a grid
// of long narrow facets. (Thinner, the turns' rounding of its corners to
// floats alone moves its volume by more than the bound.)
std::vector<Facet> Plate(std::mt19937& rng)
{
    const double t = std::pow(10.0, std::uniform_real_distribution<double>(-1.7, -1.0)(rng));
    const int n = std::uniform_int_distribution<int>(2, 30)(rng);
    const Vec hi{1, 0.7, t};
    std::vector<Facet> out;
    // Each side as its corner and two edge vectors, their cross pointing out.
    const std::array<std::array<Vec, 3>, 6> sides = {{
        {{{0, 0, 0}, {0, hi[1], 0}, {hi[0], 0, 0}}},
        {{{0, 0, t}, {hi[0], 0, 0}, {0, hi[1], 0}}},
        {{{0, 0, 0}, {hi[0], 0, 0}, {0, 0, t}}},
        {{{0, hi[1], 0}, {0, 0, t}, {hi[0], 0, 0}}},
        {{{0, 0, 0}, {0, 0, t}, {0, hi[1], 0}}},
        {{{hi[0], 0, 0}, {0, hi[1], 0}, {0, 0, t}}},
    }};
    for (const auto& s : sides) {
        const auto side = Grid(n, n, [&](int i, int j) {
            Vec p = s[0];
            for (int k = 0; k < 3; ++k)
                p[k] += s[1][k] * i / n + s[2][k] * j / n;
            return p;
        });
        out.insert(out.end(), side.begin(), side.end());
    }
    return out;
}

// Cuts some facets in two at a point a hundredth to a thousandth along one
// edge: a needle and a sliver, both of them held well apart in any float.
void AddSlivers(std::mt19937& rng, std::vector<Facet>& facets)
{
    std::uniform_int_distribution<std::size_t> pick(0, facets.size() - 1);
    std::uniform_real_distribution<double> along(1e-3, 1e-2);
    const std::size_t cuts = facets.size() / 8;
    for (std::size_t k = 0; k < cuts; ++k) {
        Facet& f = facets[pick(rng)];
        const Vec q = Lerp(f[1], f[2], along(rng));
        const Facet needle{f[0], f[1], q};
        f = {f[0], q, f[2]};
        facets.push_back(needle);
    }
}

// The file's facets: the solid at `across` (its box's longest side), centred
// on the origin and moved by `shift` times that; every coordinate then lies
// within `across` of the origin.
std::vector<FloatFacet> FileFacets(const std::vector<Facet>& solid, double across, const Vec& shift)
{
    Vec lo = solid[0][0], hi = lo;
    for (const Facet& f : solid)
        for (const Vec& p : f)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    const double longest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    std::vector<FloatFacet> out;
    for (const Facet& f : solid) {
        FloatFacet g;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                g[c][k] = static_cast<float>(((f[c][k] - (lo[k] + hi[k]) / 2) / longest + shift[k]) * across);
        out.push_back(g);
    }
    return out;
}

std::string BinaryStlOf(const std::vector<FloatFacet>& facets, bool withNormals)
{
    std::string bytes(80, ' ');
    const auto put = [&](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const auto count = static_cast<std::uint32_t>(facets.size());
    put(&count, 4);
    for (const FloatFacet& f : facets) {
        float n[3] = {0, 0, 0};
        if (withNormals) {
            const double ux = f[1][0] - f[0][0], uy = f[1][1] - f[0][1], uz = f[1][2] - f[0][2];
            const double vx = f[2][0] - f[0][0], vy = f[2][1] - f[0][1], vz = f[2][2] - f[0][2];
            const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
            const double l = std::sqrt(cx * cx + cy * cy + cz * cz);
            n[0] = float(cx / l), n[1] = float(cy / l), n[2] = float(cz / l);
        }
        put(n, 12);
        for (const auto& c : f)
            put(c.data(), 12);
        const std::uint16_t attribute = 0;
        put(&attribute, 2);
    }
    return bytes;
}

struct Measure {
    std::size_t facets = 0;
    long double area = 0, volume = 0;
};

// Area and signed volume (of the tetrahedra on the origin) of float corners.
Measure MeasureOf(const std::vector<FloatFacet>& facets, long double factor = 1)
{
    Measure m;
    m.facets = facets.size();
    for (const FloatFacet& f : facets) {
        long double p[3][3];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                p[c][k] = static_cast<long double>(f[c][k]) * factor;
        const long double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const long double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const long double cr[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        m.area += std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]) / 2;
        m.volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                     p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                     p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
                    6;
    }
    return m;
}

FloatFacet AsFloats(const CFace2& f)
{
    FloatFacet g;
    for (int c = 0; c < 3; ++c)
        g[c] = {f.v[c].x, f.v[c].y, f.v[c].z};
    return g;
}

std::vector<FloatFacet> FacetsOf(const CPolygonModel2& model)
{
    std::vector<FloatFacet> out;
    for (const auto& object : model.GetObjects())
        for (const CFace2& f : object->Triangles())
            out.push_back(AsFloats(f));
    return out;
}

std::vector<FloatFacet> FacetsOf(const polygon_geometry& geometry)
{
    std::vector<FloatFacet> out;
    for (int p = 0; p < geometry.GetPartCount(); ++p) {
        const auto part = geometry.GetPart(p);
        for (uint32_t t = 0; t < part->GetTriangleCount(); ++t)
            out.push_back(AsFloats(part->GetTriangle(static_cast<int>(t))));
    }
    return out;
}

void ExpectSame(const Measure& want, const std::vector<FloatFacet>& facets, const std::string& stage)
{
    const Measure got = MeasureOf(facets);
    EXPECT_EQ(got.facets, want.facets) << stage;
    EXPECT_NEAR(double(got.area / want.area), 1.0, 1e-6) << stage;
    EXPECT_NEAR(double(got.volume / want.volume), 1.0, 1e-6) << stage;
}

TEST(FacetsKept, ThroughTurnsScalingReopenAndTheMachiningMesh)
{
    std::mt19937 rng(157);
    // Up to 3e5 across: the readers take corners at any distance (the Open,
    // knowing the unit, refuses a part no job can place).
    std::uniform_real_distribution<double> exponent(-5.0, 5.5), degrees(-180.0, 180.0), shift(-0.5, 0.5);
    std::uniform_int_distribution<int> axis(0, 2), turns(1, 3);
    for (int round = 0; round < 24; ++round) {
        std::vector<Facet> unit = round % 2 ? Torus(rng) : Plate(rng);
        if (round % 3 != 0)
            AddSlivers(rng, unit);
        const double size = std::pow(10.0, exponent(rng));
        const std::vector<FloatFacet> file = FileFacets(unit, size, {shift(rng), shift(rng), shift(rng)});
        const double factor = round % 4 == 1 ? 25.4 : 1.0;
        const std::string what = fmt::format("round {} ({} facets, {:g} across, unit factor {})", round,
                                             file.size(), size, factor);
        SCOPED_TRACE(what);
        Measure want = MeasureOf(file, factor);
        ASSERT_GT(std::fabs(double(want.volume)), 0.0);

        // The Open: read, scaled to millimetres, welded at the file's precision.
        std::vector<CFace2> faces;
        ASSERT_TRUE(ReadBinaryStlFromMemory(BinaryStlOf(file, round % 2 == 0), faces, kStlMaxFaces).ok);
        for (CFace2& f : faces)
            f.Scale(factor);
        std::size_t collapsed = 0;
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(WeldFileTriangles(kPolygonPart, std::move(faces), collapsed));
        EXPECT_EQ(collapsed, 0u);
        ExpectSame(want, FacetsOf(*model), "opened");

        // Turned before it is scaled, then scaled, then turned again.
        const auto turn = [&](const char* stage) {
            for (int t = turns(rng); t > 0; --t) {
                const Point centre = model->GetBoundingBox(false).GetCenter();
                const double angle = degrees(rng);
                switch (axis(rng)) {
                case 0: ASSERT_TRUE(model->RotateX(centre, angle)); break;
                case 1: ASSERT_TRUE(model->RotateY(centre, angle)); break;
                default: ASSERT_TRUE(model->RotateZ(centre, angle)); break;
                }
            }
            ExpectSame(want, FacetsOf(*model), stage);
        };
        turn("turned");
        const double k = std::pow(10.0, std::uniform_real_distribution<double>(-3.0, 3.0)(rng));
        ASSERT_TRUE(model->Scale(k, k, k));
        want.area *= static_cast<long double>(k) * k;
        want.volume *= static_cast<long double>(k) * k * k;
        ExpectSame(want, FacetsOf(*model), "scaled");
        turn("turned after scaling");

        // Arranged: a placement turned and moved, applied, then turned again.
        ObjectTransform placement;
        placement.SetRotation(degrees(rng), degrees(rng), degrees(rng));
        const Point extent = model->GetBoundingBox(false).GetSize();
        placement.SetOffset(Point(shift(rng), shift(rng), shift(rng)) * (extent.Length() / 2));
        for (const auto& object : model->GetObjects()) {
            object->SetObjectTransform(placement);
            object->ApplyPlacement();
        }
        ExpectSame(want, FacetsOf(*model), "arranged");
        turn("turned after arranging");

        // Saved and opened again.
        TempDir dir;
        const std::wstring path = ToWide(dir / "model.bvf");
        {
            CBrenvikDoc doc;
            doc.SetGeometry(model);
            ASSERT_TRUE(SaveJobFile(doc, path));
        }
        CBrenvikDoc reopened;
        JobFileReport report;
        ASSERT_TRUE(LoadJobFile(reopened, path, report)) << ToUtf8(report.error);
        auto back = std::dynamic_pointer_cast<CPolygonModel2>(reopened.GetGeometry());
        ASSERT_TRUE(back);
        ExpectSame(want, FacetsOf(*back), "reopened");

        // The mesh the machining reads.
        const auto geometry = std::dynamic_pointer_cast<polygon_geometry>(back->MakeCAMGeometry());
        ASSERT_TRUE(geometry);
        ExpectSame(want, FacetsOf(*geometry), "machining mesh");
    }
}

} // namespace
