// Writing a relief as a mesh: a closed solid, or its top surface alone.
#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefUi.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "ReliefCellMesh.h"
#include "bv/FileWriter3d.h"
#include "bv/PolledBarEnd.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "bv/str.h"

namespace {

constexpr int kFacetsPerUpdate = 200;
constexpr double kBackGap = 0.1;
constexpr double kFlatTolerance = 1e-5;
// How often the display answers while the file reaches the disk.
constexpr int kSealPollMs = 100;
// The closed solid's steps' shares of the time at the largest relief
// (analysis, front and back triangulation, front, back and walls written and
// the file sealed), between a smooth relief and one of noise.
const std::vector<double> kSolidStepShares = {0.013, 0.89, 0.002, 0.063, 0.001, 0.03};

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

Point AtZ(Point p, double z)
{
    p.z = z;
    return p;
}

// The composite display of the export, or nothing when no display is
// installed: one window for the whole export, each step taking its share of
// the bar.
class ExportProgress {
public:
    ExportProgress(const std::wstring& title, const std::vector<double>& shares)
    {
        if (const auto& create = GetReliefUi().createCompositeBar)
            bar = create(title, int(shares.size()));
        if (bar) {
            bar->SetShares(shares);
            bar->Show();
        }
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
        // The part's window is the export's, shown already: showing the part
        // would open another in its place.
        if (current)
            current->SetRange(0, maximum, ReliefText(message));
    }
    // False when the user cancelled.
    bool Update(int position) { return !current || current->Update(static_cast<unsigned>(position)); }
    // The part's last answer, one short of its end of `maximum`, where the
    // window is still shown and a Cancel still heard.
    bool LastAnswer(int maximum) { return !current || bv::AnswerAtTheEnd(*current, 1.0, unsigned(maximum)); }
    // False when a Cancel was heard as the window took it away.
    bool Finishing() { return !bar || bar->Finishing(); }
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

// The cells the solid's front keeps: on the rim those where the outline bends
// (the corners always), inside those where the surface is not a plane. The rim
// cells come first, counter-clockwise, then the inner cells. False on a cancel.
bool KeptCells(const bvReliefModel& relief, ExportProgress& progress, std::vector<CellIndex>& front,
               std::size_t& rimCount)
{
    const int W = relief.GetWidth(), H = relief.GetHeight();
    front.clear();
    for (const CellIndex& cell : RimCells(W, H)) {
        const int i = cell.i, j = cell.j;
        const double v = relief.HeightAt(i, j);
        const bool edgeRow = j == 0 || j == H - 1, edgeColumn = i == 0 || i == W - 1;
        bool kept = true;
        if (edgeRow && !edgeColumn)
            kept = !(DOUBLE_EQ(relief.HeightAt(i - 1, j), v) && DOUBLE_EQ(relief.HeightAt(i + 1, j), v));
        else if (!edgeRow)
            kept = !(DOUBLE_EQ(relief.HeightAt(i, j - 1), v) && DOUBLE_EQ(relief.HeightAt(i, j + 1), v));
        if (kept)
            front.push_back(cell);
    }
    rimCount = front.size();
    // Room for every inner cell, as a relief of noise keeps: a list of
    // millions grown by doubling copies itself whole, a tenth of a second and
    // more between two rows with no answer. Pages never written cost nothing.
    front.reserve(rimCount + std::size_t(std::max(W - 2, 0)) * std::size_t(std::max(H - 2, 0)));
    progress.Start(0, H, "Analyzing Relief");
    for (int j = 0; j < H; ++j) {
        if (!progress.Update(j))
            return false;
        for (int i = 1; i + 1 < W && j > 0 && j + 1 < H; ++i) {
            const double v = relief.HeightAt(i, j);
            const double s = v - relief.HeightAt(i + 1, j);
            const double bends[6] = {
                (relief.HeightAt(i - 1, j) - v) - s,
                (relief.HeightAt(i - 1, j - 1) - relief.HeightAt(i, j - 1)) - s,
                (relief.HeightAt(i, j - 1) - relief.HeightAt(i + 1, j - 1)) - s,
                (relief.HeightAt(i - 1, j + 1) - relief.HeightAt(i, j + 1)) - s,
                (relief.HeightAt(i, j + 1) - relief.HeightAt(i + 1, j + 1)) - s,
                (relief.HeightAt(i, j + 1) - v) - (v - relief.HeightAt(i, j - 1)),
            };
            if (std::any_of(std::begin(bends), std::end(bends), [](double b) { return std::fabs(b) > kFlatTolerance; }))
                front.push_back({i, j});
        }
    }
    return true;
}

// Completes the writer's file and syncs it beside its target on a thread of
// its own, the display answering at `position` meanwhile: a solid of millions
// of facets takes seconds to reach the disk. False after a Cancel (the file is
// then dropped with the writer) or a failed write (said).
bool SealAnswering(bv::FileWriter3d& writer, ExportProgress& progress, int position)
{
    std::future<bool> sealed = std::async(std::launch::async, [&writer] { return writer.Seal(); });
    bool going = true;
    while (sealed.wait_for(std::chrono::milliseconds(kSealPollMs)) != std::future_status::ready)
        going = progress.Update(position) && going;
    if (!sealed.get()) {
        ReliefMessage(ReliefText("Couldn't write file"), ReliefText("STL Save Error"));
        return false;
    }
    return going;
}

// The end of an export whose facets are all written, under the window of
// `progress` whose current part ends at `maximum`: the file is written out and
// synced beside the old one, the window answering and hearing Cancel until its
// last answer, short of the end where it would hide (a Cancel until then keeps
// the old file); past it the window takes no Cancel and says so while the file
// goes in. False after a Cancel or a failure (said).
bool PutInPlace(bv::FileWriter3d& writer, ExportProgress& progress, int maximum)
{
    if (!SealAnswering(writer, progress, maximum - 1) || !progress.LastAnswer(maximum) || !progress.Finishing())
        return false;
    const bool placed = CloseWriter(writer);
    progress.Finish();
    return placed;
}

} // namespace

bool bvReliefModel::SaveSolid(std::wstring path)
{
    const int W = GetWidth(), H = GetHeight();
    // A single row or column has no area to close.
    if (W < 2 || H < 2)
        return false;
    ExportProgress progress(ReliefText("Writing STL"), kSolidStepShares);

    std::vector<CellIndex> front;
    std::size_t rimCount = 0;
    if (!KeptCells(*this, progress, front, rimCount))
        return false;

    std::vector<CellTriangle> frontTriangles, backTriangles;
    // A triangulation of millions of cells takes seconds: it asks the display
    // between its points, and a cancel there ends the export.
    bool cancelled = false;
    const auto keepGoing = [&](double share) {
        cancelled = !progress.Update(static_cast<int>(share * 100));
        return !cancelled;
    };
    progress.Start(1, 100, "Triangulating Front");
    if (!TriangulateCells(front, rimCount, W, H, frontTriangles, keepGoing)) {
        if (cancelled)
            return false;
        // Every cell, two triangles each: larger, but always sound.
        spdlog::warn("Relief export: front triangulation unsound, writing every cell");
        rimCount = AllCells(W, H, front, frontTriangles);
    }
    if (!progress.Update(100))
        return false;
    progress.Start(2, 100, "Triangulating Back");
    const std::vector<CellIndex> back(front.begin(), front.begin() + std::ptrdiff_t(rimCount));
    // -1 stands for the centre of the back face.
    if (!TriangulateCells(back, rimCount, W, H, backTriangles, keepGoing)) {
        if (cancelled)
            return false;
        for (std::size_t r = 0; r < rimCount; ++r)
            backTriangles.push_back({int(r), int((r + 1) % rimCount), -1});
    }
    if (!progress.Update(100))
        return false;

    // A cancel from here on drops the writer unclosed, which discards its
    // file and leaves the one that was there.
    std::unique_ptr<bv::FileWriter3d> writer = OpenWriter(path);
    if (!writer)
        return false;

    progress.Start(3, int(frontTriangles.size()), "Writing Front");
    for (std::size_t k = 0; k < frontTriangles.size(); ++k) {
        if (k % kFacetsPerUpdate == 0 && !progress.Update(int(k)))
            return false;
        const CellTriangle& t = frontTriangles[k];
        WriteFacet(*writer, GetPoint(front[t[0]].i, front[t[0]].j), GetPoint(front[t[1]].i, front[t[1]].j),
                   GetPoint(front[t[2]].i, front[t[2]].j));
    }

    Point min, max;
    GetExtents(min, max);
    const double backZ = min.z - kBackGap;
    auto backPoint = [&](int k) {
        if (k < 0)
            return Point(start.x + dx * (W - 1) / 2.0, start.y + dy * (H - 1) / 2.0, backZ);
        return AtZ(GetPoint(back[k].i, back[k].j), backZ);
    };

    // The back faces down: each triangle is written the other way round.
    progress.Start(4, int(backTriangles.size()), "Writing back");
    for (std::size_t k = 0; k < backTriangles.size(); ++k) {
        if (k % kFacetsPerUpdate == 0 && !progress.Update(int(k)))
            return false;
        const CellTriangle& t = backTriangles[k];
        WriteFacet(*writer, backPoint(t[2]), backPoint(t[1]), backPoint(t[0]));
    }

    // The rim runs counter-clockwise, so the outside of each wall lies to the
    // right of a -> b; the wall's upper edge runs b -> a, against the front's.
    progress.Start(5, int(rimCount), "Writing back");
    for (std::size_t r = 0; r < rimCount; ++r) {
        if (r % kFacetsPerUpdate == 0 && !progress.Update(int(r)))
            return false;
        const CellIndex ca = back[r], cb = back[(r + 1) % rimCount];
        const Point a = GetPoint(ca.i, ca.j), b = GetPoint(cb.i, cb.j);
        const Point A = AtZ(a, backZ), B = AtZ(b, backZ);
        const Point normal = FacetNormal(b, a, A);
        writer->AddFacet(b, a, A, normal);
        writer->AddFacet(b, A, B, normal);
    }
    return PutInPlace(*writer, progress, std::max(int(rimCount), 1));
}

bool bvReliefModel::SaveGrid(std::wstring path)
{
    std::unique_ptr<bv::FileWriter3d> writer = OpenWriter(path);
    if (!writer)
        return false;
    const int W = GetWidth(), H = GetHeight();
    // A sheet of millions of cells takes seconds to write: the window answers
    // and hears Cancel between its rows.
    ExportProgress progress(ReliefText("Writing STL"), {1.0});
    const int rows = std::max(H - 1, 0);
    progress.Start(0, rows + 1, "Writing Facets");
    for (int j = 0; j < rows; ++j) {
        if (!progress.Update(j))
            return false;
        for (int i = 0; i + 1 < W; ++i) {
            const Point p00 = GetPoint(i, j), p10 = GetPoint(i + 1, j);
            const Point p11 = GetPoint(i + 1, j + 1), p01 = GetPoint(i, j + 1);
            WriteFacet(*writer, p00, p10, p11);
            WriteFacet(*writer, p00, p11, p01);
        }
    }
    return PutInPlace(*writer, progress, rows + 1);
}
