// Writing a relief as a mesh: a closed solid, or its top surface alone.
#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefUi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "brenvik/FileWriter3d.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "bv/triangulate.h"

namespace {

constexpr int kFacetsPerUpdate = 200;
constexpr double kBackGap = 0.1;
constexpr double kFlatTolerance = 1e-5;

// The extension of the file name, after its last dot, in lower case.
std::string LowerExtension(const std::wstring& path)
{
    const std::string utf8 = ToUtf8(path);
    const std::size_t slash = utf8.find_last_of('/');
    const std::size_t dot = utf8.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = utf8.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The writer for the path, opened; null (with the user told) when there is none.
std::unique_ptr<bv::FileWriter3d> OpenWriter(const std::wstring& path)
{
    std::unique_ptr<bv::FileWriter3d> writer;
    const std::string ext = LowerExtension(path);
    if (ext == "stl")
        writer = std::make_unique<bv::STLWriter>();
    else if (ext == "dxf")
        writer = std::make_unique<bv::DXFWriter>();
    else {
        spdlog::error("Illegal file extension for relief save");
        return nullptr;
    }
    if (!writer->Open(path)) {
        ReliefMessage(ReliefText("Couldn't open file for writing"), ReliefText("STL Save Error"));
        return nullptr;
    }
    return writer;
}

bool CloseWriter(bv::FileWriter3d& writer)
{
    if (writer.Close())
        return true;
    ReliefMessage(ReliefText("Couldn't write file"), ReliefText("STL Save Error"));
    return false;
}

// The right-hand normal of the order a, b, c; zero for a facet without area
// rather than an error half way through a file.
Point FacetNormal(const Point& a, const Point& b, const Point& c)
{
    Point n = (c - b).Cross(a - b);
    if (!n.Normalize())
        n = Point(0, 0, 0);
    return n;
}

void WriteFacet(bv::FileWriter3d& writer, const Point& a, const Point& b, const Point& c)
{
    writer.AddFacet(a, b, c, FacetNormal(a, b, c));
}

bool CounterClockwise(const Point& a, const Point& b, const Point& c)
{
    return (b - a).CrossZ(c - a) > 0;
}

Point AtZ(Point p, double z)
{
    p.z = z;
    return p;
}

// The composite display of the export, or nothing when no display is installed.
class ExportProgress {
public:
    ExportProgress(const std::wstring& title, int parts)
    {
        if (const auto& create = GetReliefUi().createCompositeBar)
            bar = create(title, parts);
        if (bar)
            bar->Show();
    }
    ~ExportProgress()
    {
        if (bar)
            bar->Done();
    }

    void Start(int index, int maximum, const char* message)
    {
        Finish();
        if (bar)
            current = bar->GetChildBar(index, ReliefText(message));
        if (current) {
            current->SetRange(0, maximum, ReliefText(message));
            current->Show();
        }
    }
    // False when the user cancelled.
    bool Update(int position) { return !current || current->Update(static_cast<unsigned>(position)); }
    void Finish()
    {
        if (current)
            current->Done();
        current.reset();
    }

private:
    std::shared_ptr<ReliefCompositeBar> bar;
    std::shared_ptr<bvProgressBar> current;
};

} // namespace

bool bvReliefModel::SaveSolid(std::wstring path)
{
    const int W = GetWidth(), H = GetHeight();
    // A single row or column has no area to close.
    if (W < 2 || H < 2)
        return false;
    ExportProgress progress(ReliefText("Writing STL"), 6);

    std::vector<Point> front, back;
    progress.Start(0, H, "Analyzing Relief");
    for (int j = 0; j < H; ++j) {
        if (!progress.Update(j))
            return false;
        const bool edgeRow = j == 0 || j == H - 1;
        for (int i = 0; i < W; ++i) {
            const bool edgeColumn = i == 0 || i == W - 1;
            const double v = HeightAt(i, j);
            bool boundary = false, keep = false;
            if (edgeRow && edgeColumn)
                boundary = true;
            else if (edgeRow)
                boundary = !(DOUBLE_EQ(HeightAt(i - 1, j), v) && DOUBLE_EQ(HeightAt(i + 1, j), v));
            else if (edgeColumn)
                boundary = !(DOUBLE_EQ(HeightAt(i, j - 1), v) && DOUBLE_EQ(HeightAt(i, j + 1), v));
            else {
                const double s = v - HeightAt(i + 1, j);
                const double bends[6] = {
                    (HeightAt(i - 1, j) - v) - s,
                    (HeightAt(i - 1, j - 1) - HeightAt(i, j - 1)) - s,
                    (HeightAt(i, j - 1) - HeightAt(i + 1, j - 1)) - s,
                    (HeightAt(i - 1, j + 1) - HeightAt(i, j + 1)) - s,
                    (HeightAt(i, j + 1) - HeightAt(i + 1, j + 1)) - s,
                    (HeightAt(i, j + 1) - v) - (v - HeightAt(i, j - 1)),
                };
                keep = std::any_of(std::begin(bends), std::end(bends),
                                   [](double b) { return std::fabs(b) > kFlatTolerance; });
            }
            if (boundary) {
                back.push_back(GetPoint(i, j));
                front.push_back(back.back());
            } else if (keep) {
                front.push_back(GetPoint(i, j));
            }
        }
    }

    std::vector<DelaunayTriangle> frontTriangles, backTriangles;
    std::vector<DelaunayEdge> backEdges;
    int count = 0;
    progress.Start(1, 100, "Triangulating Front");
    if (Triangulate(front, frontTriangles, count) != 0)
        return false;
    if (!progress.Update(100))
        return false;
    progress.Start(2, 100, "Triangulating Back");
    if (Triangulate(back, backTriangles, count, &backEdges) != 0)
        return false;
    if (!progress.Update(100))
        return false;

    // Nothing is written before this point, so a cancel leaves no file.
    std::unique_ptr<bv::FileWriter3d> writer = OpenWriter(path);
    if (!writer)
        return false;

    // The triangulation's own turning is not relied on: the front faces up, the
    // back down and every wall outwards, so the solid is closed and consistent.
    progress.Start(3, int(frontTriangles.size()), "Writing Front");
    for (std::size_t k = 0; k < frontTriangles.size(); ++k) {
        if (k % kFacetsPerUpdate == 0)
            progress.Update(int(k));
        const DelaunayTriangle& t = frontTriangles[k];
        const Point &p0 = front[t.p1], &p1 = front[t.p2], &p2 = front[t.p3];
        if (CounterClockwise(p0, p1, p2))
            WriteFacet(*writer, p0, p1, p2);
        else
            WriteFacet(*writer, p0, p2, p1);
    }

    Point min, max;
    GetExtents(min, max);
    const double backZ = min.z - kBackGap;

    progress.Start(4, int(backTriangles.size()), "Writing back");
    for (std::size_t k = 0; k < backTriangles.size(); ++k) {
        if (k % kFacetsPerUpdate == 0)
            progress.Update(int(k));
        const DelaunayTriangle& t = backTriangles[k];
        Point a = AtZ(back[t.p1], backZ), b = AtZ(back[t.p2], backZ), c = AtZ(back[t.p3], backZ);
        if (!CounterClockwise(a, b, c))
            std::swap(b, c);
        WriteFacet(*writer, c, b, a);
    }

    const Point centre = (min + max) / 2.0;
    progress.Start(5, int(backEdges.size()), "Writing back");
    for (std::size_t k = 0; k < backEdges.size(); ++k) {
        if (k % kFacetsPerUpdate == 0)
            progress.Update(int(k));
        Point a = back[backEdges[k].p1], b = back[backEdges[k].p2];
        Point A = AtZ(a, backZ), B = AtZ(b, backZ);
        Point normal = FacetNormal(b, B, A);
        const Point outward = (a + b) / 2.0 - centre;
        if (normal.x * outward.x + normal.y * outward.y < 0) {
            std::swap(a, b);
            std::swap(A, B);
            normal = normal * -1.0;
        }
        writer->AddFacet(b, B, A, normal);
        writer->AddFacet(a, b, A, normal);
    }
    progress.Finish();
    return CloseWriter(*writer);
}

bool bvReliefModel::SaveGrid(std::wstring path)
{
    std::unique_ptr<bv::FileWriter3d> writer = OpenWriter(path);
    if (!writer)
        return false;
    const int W = GetWidth(), H = GetHeight();
    for (int j = 0; j + 1 < H; ++j)
        for (int i = 0; i + 1 < W; ++i) {
            const Point p00 = GetPoint(i, j), p10 = GetPoint(i + 1, j);
            const Point p11 = GetPoint(i + 1, j + 1), p01 = GetPoint(i, j + 1);
            WriteFacet(*writer, p00, p10, p11);
            WriteFacet(*writer, p00, p11, p01);
        }
    return CloseWriter(*writer);
}
