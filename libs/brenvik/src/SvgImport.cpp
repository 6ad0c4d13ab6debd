#include "brenvik/SvgImport.h"

#include "bv/DrawingMemory.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/Translate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    const std::size_t repeats = RemoveNearDuplicatePolylines(closed, kDuplicateTolerance, progress);
    if (leftOut) {
        leftOut->paths += unreadable;
        leftOut->repeats += repeats;
    }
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
