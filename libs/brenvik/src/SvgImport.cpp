#include "brenvik/SvgImport.h"

#include "bv/DrawingMemory.h"
#include "bv/MemoryNeed.h"
#include "bv/PolylineReach.h"
#include "bv/progress.h"
#include "camlib/Translate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#define NANOSVG_IMPLEMENTATION
#include <nanosvg.h>

namespace {

constexpr float kFlattenTolerance = 0.01f;  // pixels
constexpr double kPixelsPerInch = 72.0;
constexpr float kDuplicateTolerance = 0.02f;  // inches

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSvgFileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return text.size() <= kMaxSvgFileBytes;
}

bool AllFinite(const CPolyline& polyline)
{
    for (const Point& p : polyline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

// SVG's Y axis points down; the part's points up. Turning the drawing over
// about its own height keeps it where it was drawn and as it looks.
void FlipY(CPolyline& polyline, double height)
{
    for (Point& p : polyline)
        p.y = height - p.y;
}

}  // namespace

void FlattenCubicBezier(CPolyline& out, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4, float tolerance, int level)
{
    if (level > 12)
        return;
    const float x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
    const float x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
    const float x34 = (x3 + x4) / 2, y34 = (y3 + y4) / 2;
    const float x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
    const float x234 = (x23 + x34) / 2, y234 = (y23 + y34) / 2;
    const float x1234 = (x123 + x234) / 2, y1234 = (y123 + y234) / 2;

    const float dx = x4 - x1, dy = y4 - y1;
    float t = dx * (x1234 - x1) + dy * (y1234 - y1);
    const float length2 = dx * dx + dy * dy;
    if (length2 > 0)
        t /= length2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float ex = x1 + t * dx - x1234, ey = y1 + t * dy - y1234;
    const float d = ex * ex + ey * ey;
    if (d > tolerance * tolerance) {
        FlattenCubicBezier(out, x1, y1, x12, y12, x123, y123, x1234, y1234, tolerance, level + 1);
        FlattenCubicBezier(out, x1234, y1234, x234, y234, x34, y34, x4, y4, tolerance, level + 1);
    } else {
        out.Add(x4, y4, 0.0);
    }
}

void FlattenPath(CPolyline& out, const float* points, int count, bool closed, float tolerance)
{
    for (int i = 0; i < count - 1; i += 3) {
        const float* p = &points[i * 2];
        FlattenCubicBezier(out, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], tolerance, 0);
    }
    if (closed && count > 0)
        out.Add(points[0], points[1], 0.0);
}

namespace {

// The filed segments of kept outlines, each made once and kept while it is
// among the most recently measured against: a list of near copies compares
// an outline with those that follow it closely, and refiling it for every
// comparison made the check quadratic. Kept for every outline they would
// cost several times the drawing, so they are held within a share of its
// points.
class ReachCache {
public:
    ReachCache(const std::vector<CPolyline>& kept, double tolerance, std::size_t mostPoints)
        : kept_(kept), tolerance_(tolerance), mostPoints_(mostPoints)
    {
    }

    const CPolylineReach& Of(std::size_t k, NearCopyWork* work)
    {
        ++clock_;
        const auto found = reach_.find(k);
        if (found != reach_.end()) {
            found->second.used = clock_;
            return *found->second.reach;
        }
        const auto points = static_cast<std::size_t>(kept_[k].Size());
        while (!reach_.empty() && points_ + points > mostPoints_) {
            const auto oldest = std::min_element(reach_.begin(), reach_.end(), [](const auto& a, const auto& b) {
                return a.second.used < b.second.used;
            });
            points_ -= static_cast<std::size_t>(kept_[oldest->first].Size());
            reach_.erase(oldest);
        }
        if (work)
            ++work->reachBuilds;
        points_ += points;
        Entry& entry = reach_[k];
        entry.reach = std::make_unique<CPolylineReach>(kept_[k], tolerance_);
        entry.used = clock_;
        return *entry.reach;
    }

private:
    struct Entry {
        std::unique_ptr<CPolylineReach> reach;
        std::size_t used = 0;
    };
    const std::vector<CPolyline>& kept_;
    double tolerance_;
    std::size_t mostPoints_, points_ = 0, clock_ = 0;
    std::map<std::size_t, Entry> reach_;
};

// The share of a drawing's points whose filed segments are kept at once.
constexpr std::size_t kReachShare = 8;

enum class Within { kYes, kNo, kUnknown };

// Whether every point of `from` lies within the tolerance of a segment of
// `to`, as the filed measure would say. Near copies run alongside each other,
// so each point's segment is looked for beside the last point's; a point with
// none there is measured against every segment, and after a few such points
// the answer is left to the filed measure (kUnknown). Filing an outline costs
// far more than walking two together, and most outlines measured are copies.
Within WithinAlongside(const std::vector<Point>& from, const std::vector<Point>& to, double tolerance)
{
    if (from.empty() || to.size() < 2)
        return Within::kUnknown;
    const auto segments = static_cast<std::ptrdiff_t>(to.size() - 1);
    const auto distance = [&](std::ptrdiff_t i, const Point& p) {
        return PointSegmentDistanceXY(to[static_cast<std::size_t>(i)], to[static_cast<std::size_t>(i + 1)], p);
    };
    constexpr std::ptrdiff_t kBeside = 8;
    constexpr int kMostSearches = 8;
    std::ptrdiff_t at = -1;
    int searches = 0;
    for (const Point& p : from) {
        bool found = false;
        for (std::ptrdiff_t step = 0; at >= 0 && step <= 2 * kBeside && !found; ++step) {
            const std::ptrdiff_t offset = step % 2 == 1 ? (step + 1) / 2 : -(step / 2);
            const std::ptrdiff_t i = ((at + offset) % segments + segments) % segments;
            if (distance(i, p) < tolerance) {
                at = i;
                found = true;
            }
        }
        if (found)
            continue;
        if (++searches > kMostSearches)
            return Within::kUnknown;
        double nearest = HUGE_VAL;
        for (std::ptrdiff_t i = 0; i < segments; ++i) {
            const double d = distance(i, p);
            if (d < nearest) {
                nearest = d;
                at = i;
            }
        }
        if (!(nearest < tolerance))
            return Within::kNo;
    }
    return Within::kYes;
}

}  // namespace

void RemoveNearDuplicatePolylines(std::vector<CPolyline>& list, double tolerance,
                                  const std::shared_ptr<bv::progress>& progress, NearCopyWork* work)
{
    if (!(tolerance > 0))
        return;
    // Two outlines within the tolerance of each other have box corners within
    // it too, so the kept ones are filed by their box's lower corner in cells of
    // the tolerance, and only those in the neighbouring cells are measured.
    using Cell = std::pair<long long, long long>;
    const auto cellOf = [tolerance](double x, double y) {
        const auto index = [tolerance](double v) { return static_cast<long long>(std::clamp(std::floor(v / tolerance), -1e15, 1e15)); };
        return Cell(index(x), index(y));
    };
    std::map<Cell, std::vector<std::size_t>> cells;
    std::vector<CPolyline> kept;
    kept.reserve(list.size());  // never moves: the cached reaches refer to the kept outlines
    std::vector<BoundingBox> boxes;
    std::size_t points = 0, largest = 0;
    for (const CPolyline& outline : list) {
        points += static_cast<std::size_t>(outline.Size());
        largest = std::max(largest, static_cast<std::size_t>(outline.Size()));
    }
    ReachCache reachOf(kept, tolerance, std::max(largest, points / kReachShare));
    const auto near = [tolerance](const BoundingBox& a, const BoundingBox& b) {
        return std::fabs(a.min.x - b.min.x) <= tolerance && std::fabs(a.min.y - b.min.y) <= tolerance &&
               std::fabs(a.max.x - b.max.x) <= tolerance && std::fabs(a.max.y - b.max.y) <= tolerance;
    };
    std::size_t done = 0;
    for (CPolyline& candidate : list) {
        if (progress && ++done % 256 == 0)
            progress->CheckCancel();
        const BoundingBox box = candidate.GetBoundingBox();
        // An outline with a point that is no number is no copy of anything.
        const bool finite = std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
                            std::isfinite(box.max.y);
        bool duplicate = false;
        std::unique_ptr<CPolylineReach> candidateReach;
        const Cell home = cellOf(box.min.x, box.min.y);
        for (long long dx = -1; finite && dx <= 1 && !duplicate; ++dx) {
            for (long long dy = -1; dy <= 1 && !duplicate; ++dy) {
                const auto found = cells.find(Cell(home.first + dx, home.second + dy));
                if (found == cells.end())
                    continue;
                for (std::size_t k : found->second) {
                    if (!near(boxes[k], box))
                        continue;
                    // Both ways: a small shape touching a larger outline is no copy of it.
                    const Within there = WithinAlongside(kept[k].points, candidate.points, tolerance);
                    if (there == Within::kNo)
                        continue;
                    if (there == Within::kUnknown) {
                        if (!candidateReach) {
                            candidateReach = std::make_unique<CPolylineReach>(candidate, tolerance);
                            if (work)
                                ++work->reachBuilds;
                        }
                        const double d = candidateReach->MaxDistanceXYFrom(kept[k]);
                        if (d < 0 || d >= tolerance)
                            continue;
                    }
                    Within back = WithinAlongside(candidate.points, kept[k].points, tolerance);
                    if (back == Within::kUnknown) {
                        const double d = reachOf.Of(k, work).MaxDistanceXYFrom(candidate);
                        back = d >= 0 && d < tolerance ? Within::kYes : Within::kNo;
                    }
                    if (back == Within::kYes) {
                        duplicate = true;
                        break;
                    }
                }
            }
        }
        if (duplicate)
            continue;
        if (finite)
            cells[home].push_back(kept.size());
        candidateReach.reset();  // it refers to the candidate, which moves
        kept.push_back(std::move(candidate));
        boxes.push_back(box);
    }
    list = std::move(kept);
}

namespace {

// The text between two looks at the cancel while it is parsed.
constexpr std::size_t kParsePieceBytes = std::size_t(1) << 20;

// As nsvgParse, but the text goes to the library's scanner a piece at a time,
// with a look at the cancel between pieces: one call over a large file would
// hold a Cancel for seconds. The scanner only changes state at a '<' outside a
// tag and at a '>' inside one, so a piece ending just after a tag's '>' leaves
// nothing behind, and the next is scanned from the state the whole text would
// have reached there. Like the library, the text ends at its first NUL.
NSVGimage* ParseSvgInPieces(std::vector<char>& text, float dpi, const std::shared_ptr<bv::progress>& progress,
                            double share)
{
    const std::unique_ptr<NSVGparser, void (*)(NSVGparser*)> parser(nsvg__createParser(), nsvg__deleteParser);
    if (!parser)
        return nullptr;
    parser->dpi = dpi;
    char* const s = text.data();
    const auto parse = [&](std::size_t from, std::size_t to) {
        const char end = s[to];
        s[to] = '\0';
        nsvg__parseXML(s + from, nsvg__startElement, nsvg__endElement, nsvg__content, parser.get());
        s[to] = end;
    };
    const std::size_t size = std::strlen(s);
    std::size_t from = 0;
    bool inTag = false;
    for (std::size_t k = 0; k < size; ++k) {
        if (!inTag) {
            inTag = s[k] == '<';
        } else if (s[k] == '>') {
            inTag = false;
            if (k + 1 - from >= kParsePieceBytes) {
                parse(from, k + 1);
                from = k + 1;
                if (progress) {
                    progress->CheckCancel();
                    progress->SetFraction(share * static_cast<double>(from) / static_cast<double>(size));
                }
            }
        }
    }
    parse(from, size);
    nsvg__scaleToViewbox(parser.get(), "px");
    NSVGimage* image = parser->image;
    parser->image = nullptr;
    return image;
}

} // namespace

bool ReadSvgText(const std::string& text, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal, SvgLeftOut* leftOut, const std::shared_ptr<bv::progress>& progress)
{
    const double parseBytes = static_cast<double>(text.size()) * bv::kSvgBytesPerFileByte;
    bv::RequireMemory(parseBytes, "The drawing", "to be read");
    if (progress)
        progress->SetFraction(0.0);
    // nanosvg writes into the text it parses.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    // The parse takes the first half of the progress, the paths the rest.
    NSVGimage* image = ParseSvgInPieces(copy, static_cast<float>(kPixelsPerInch), progress, 0.5);
    copy.clear();
    copy.shrink_to_fit();
    if (!image) {
        std::printf("Could not open SVG image.\n");
        if (refusal)
            *refusal = bv::Translate("The file is no SVG drawing this program can read.");
        return false;
    }
    // The parse is freed on every way out, a cancel included.
    const std::unique_ptr<NSVGimage, void (*)(NSVGimage*)> owner(image, nsvgDelete);
    std::size_t paths = 0, done = 0;
    for (NSVGshape* shape = image->shapes; shape; shape = shape->next)
        for (NSVGpath* path = shape->paths; path; path = path->next)
            ++paths;
    std::vector<CPolyline> newClosed, newOpen;
    // A few bytes of curve can ask for thousands of points each: the points
    // are tallied as they are made, and once this computer cannot hold them
    // they are counted only, so that the refusal names the whole need.
    bv::DrawingPointTally tally(parseBytes + static_cast<double>(paths) * bv::kSvgBytesPerPath);
    std::size_t unreadable = 0, segments = 0;
    for (NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        for (NSVGpath* path = shape->paths; path; path = path->next) {
            ++done;
            CPolyline polyline;
            std::size_t made = 0;
            bool kept = tally.Holds(0);
            for (int i = 0; i < path->npts - 1; i += 3) {
                // A look every few thousand segments: a single path may have millions.
                if (++segments % 4096 == 0) {
                    if (progress) {
                        progress->CheckCancel();
                        progress->SetFraction(0.5 + 0.5 * static_cast<double>(done) / static_cast<double>(paths + 1));
                    }
                    kept = kept && tally.Holds(made);
                    if (!kept)
                        polyline.Clear();
                }
                const int before = polyline.Size();
                FlattenPath(polyline, &path->pts[i * 2], 4, false, kFlattenTolerance);
                made += static_cast<std::size_t>(polyline.Size() - before);
                if (!kept)
                    polyline.Clear();
            }
            if (path->closed && path->npts > 0) {
                ++made;
                if (kept)
                    polyline.Add(path->pts[0], path->pts[1], 0.0);
            }
            if (!tally.Take(made) || !kept || polyline.Empty())
                continue;
            // Numbers beyond single precision leave infinite or undefined points.
            if (!AllFinite(polyline)) {
                ++unreadable;
                continue;
            }
            FlipY(polyline, image->height);
            polyline.Scale(1.0 / kPixelsPerInch);
            (path->closed ? newClosed : newOpen).push_back(std::move(polyline));
        }
    }
    tally.Settle("The drawing", "to be read");
    closed.insert(closed.end(), std::make_move_iterator(newClosed.begin()), std::make_move_iterator(newClosed.end()));
    open.insert(open.end(), std::make_move_iterator(newOpen.begin()), std::make_move_iterator(newOpen.end()));
    RemoveNearDuplicatePolylines(closed, kDuplicateTolerance, progress);
    if (leftOut)
        leftOut->paths += unreadable;
    return true;
}

bool ReadSvgFile(const std::string& path, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal, SvgLeftOut* leftOut, const std::shared_ptr<bv::progress>& progress)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        std::printf("Could not open SVG image.\n");
        if (refusal && std::filesystem::exists(path))
            *refusal = bv::TranslateFormat("The file is larger than the {} MB an SVG drawing may have.",
                                           kMaxSvgFileBytes >> 20);
        return false;
    }
    return ReadSvgText(text, closed, open, refusal, leftOut, progress);
}
