#include "brenvik/SvgImport.h"

#include "SvgEntities.h"
#include "SvgSwitch.h"
#include "SvgViewportClip.h"
#include "brenvik/SvgCurves.h"

#include "bv/DrawingMemory.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/NearCopies.h"
#include "camlib/OutlineCopyDistance.h"
#include "camlib/Translate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#define NANOSVG_IMPLEMENTATION
#include <nanosvg.h>

// In single precision a drawing a kilometre out loses its shape before it is
// read; scripts/setup.sh patches the library to read every number as a double.
static_assert(std::is_same_v<decltype(NSVGpath::pts), double*>,
              "third_party/nanosvg lacks scripts/patches/nanosvg-points-in-doubles.patch: run scripts/setup.sh");

namespace {

constexpr double kPixelsPerInch = 72.0;
// The reader's unit is the inch; the user may still take it for a millimetre,
// which only makes the distance smaller.
constexpr double kCopyDistance = OutlineCopyDistance(true, 25.4);
// Every chord lies within this of its curve, under 2 um: a hole of 1.4 mm
// keeps its area within 0.4 %. One shape drawn twice, by two elements, from
// two starts or the other way round, is cut into other chords: its copies
// are told by this stray (NearCopies.h). In pixels.
constexpr double kFlattenTolerance = 0.005;
// No drawing reaches farther (25 million km); beyond it its numbers, scaled
// and squared in distances, would leave the range of a double.
constexpr double kMostInches = 1e12;
// Ends of a path this close (0.001 mm, in pixels) close it: drawing programs
// end outlines on their start without a Z.
constexpr double kMeetingPixels = 0.001 / 25.4 * kPixelsPerInch;
// The kinds of element a page draws that the reader does not, as named to the user.
constexpr const char* kUnreadText = "<text>";
constexpr const char* kUnreadImage = "<image>";
constexpr const char* kUnreadForeign = "<foreignObject>";
constexpr const char* kUnreadUse = "<use> whose target cannot be drawn";
// SVG draws a path or points list up to its first error, as the parser
// leaves it; what follows the error is named.
constexpr const char* kUnreadInError = "path or points data after an error";
constexpr const char* kUnreadEntity = "XML entity reference not expanded";
constexpr const char* kUnreadStyleTransform = "style sheet rule with a transform not read";
constexpr const char* kUnreadUnknown = ">, which SVG does not draw, and the shapes in it";
constexpr const char* kUnreadConditions = "> whose conditions this reader does not meet, and the shapes in it";
constexpr const char* kUnreadCoarse = "curve cut into fewer chords than its bends ask for";
// The points a path may make between two looks at the cancel and the memory.
constexpr std::size_t kPointsBetweenLooks = std::size_t(1) << 18;

// The strays of a path's chords as they are cut, in pixels: one number
// while they are all alike (a circle's), each chord's once they differ (the
// straight sides and arcs of a rounded rectangle).
class ChordStrays {
public:
    // Segments `from` up to `to` stray by `stray`.
    void Add(std::size_t from, std::size_t to, double stray)
    {
        if (each_.empty()) {
            if (from == 0 || alike_ == stray) {
                alike_ = stray;
                return;
            }
            each_.assign(from, CutStray::Up(alike_));
        }
        each_.resize(to, CutStray::Up(stray));
    }
    // The last of `count` segments strays `more` farther.
    void GrowLast(std::size_t count, double more)
    {
        if (count == 0 || !(more > 0))
            return;
        if (each_.empty())
            each_.assign(count, CutStray::Up(alike_));
        each_.resize(count, 0.0f);
        each_.back() = CutStray::Up(each_.back() + more);
    }
    void Clear()
    {
        alike_ = 0;
        each_.clear();
    }
    // In inches, for a path of `points` points.
    CutStray InInches(std::size_t points)
    {
        CutStray out;
        if (each_.empty()) {
            out = CutStray(alike_ / kPixelsPerInch);
            return out;
        }
        each_.resize(points, 0.0f);
        for (float& s : each_)
            s = CutStray::Up(s / kPixelsPerInch);
        out.segments = std::move(each_);
        out.Settle();
        return out;
    }

private:
    double alike_ = 0;
    std::vector<float> each_;
};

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

// A document written in UTF-16, which every XML reader takes (Windows programs
// write it), in UTF-8 for the library, which reads bytes: told by its byte
// order mark or by its first character '<' taking two bytes. Units that are
// no character become U+FFFD. False for any other document.
bool Utf16DocumentAsUtf8(const std::string& bytes, std::string& utf8)
{
    if (bytes.size() < 4)
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const char* from = nullptr;
    std::size_t skip = 0;
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        from = "UTF-16LE";
        skip = 2;
    } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
        from = "UTF-16BE";
        skip = 2;
    } else if (byte(0) == '<' && byte(1) == 0 && byte(3) == 0) {
        from = "UTF-16LE";
    } else if (byte(0) == 0 && byte(1) == '<' && byte(2) == 0) {
        from = "UTF-16BE";
    } else {
        return false;
    }
    iconv_t convert = iconv_open("UTF-8", from);
    if (convert == reinterpret_cast<iconv_t>(-1))
        return false;
    // A unit of two bytes takes at most three in UTF-8, a pair of four four.
    utf8.assign((bytes.size() - skip) / 2 * 3 + 3, '\0');
    char* in = const_cast<char*>(bytes.data()) + skip;
    std::size_t inLeft = bytes.size() - skip;
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    while (inLeft > 0) {
        if (iconv(convert, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) || errno == E2BIG)
            break;
        // A lone surrogate (EILSEQ) or a unit cut short at the end (EINVAL).
        const std::size_t unit = std::min<std::size_t>(inLeft, 2);
        in += unit;
        inLeft -= unit;
        if (outLeft < 3)
            break;
        for (const char c : {'\xEF', '\xBF', '\xBD'})
            *out++ = c;
        outLeft -= 3;
    }
    iconv_close(convert);
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
    return true;
}

bool AllWithinReach(const CPolyline& polyline)
{
    for (const Point& p : polyline)
        if (!(std::fabs(p.x) <= kMostInches) || !(std::fabs(p.y) <= kMostInches))
            return false;
    return true;
}

// Fewer than three points enclose nothing, whatever the path said.
bool EnclosesNothing(const CPolyline& outline)
{
    int distinct = 0;
    for (int i = 0; i < outline.Size(); ++i)
        if (i == 0 || !outline.At(i).IsIdentical(outline.At(i - 1)))
            ++distinct;
    if (distinct > 1 && outline.First().IsIdentical(outline.Last()))
        --distinct;  // the point that closes it
    return distinct < 3;
}

// SVG's Y axis points down; the part's points up. Turning the drawing over
// about its own height keeps it where it was drawn and as it looks.
void FlipY(CPolyline& polyline, double height)
{
    for (Point& p : polyline)
        p.y = height - p.y;
}

// The rectangles of the drawing's inner viewports, in the frame its outlines
// are given in (inches, turned over as they are).
void ReadViewports(const NSVGimage& image, SvgViewportClips& viewports,
                   const std::shared_ptr<bv::progress>& progress)
{
    for (int i = 0; i < image.nclips; ++i) {
        if (progress && i % 4096 == 4095)
            progress->CheckCancel();
        const NSVGclip& clip = image.clips[i];
        Point corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = Point(clip.corners[2 * k] / kPixelsPerInch,
                               (image.height - clip.corners[2 * k + 1]) / kPixelsPerInch, 0.0);
        viewports.Add(corners, clip.parent);
    }
}

}  // namespace

namespace {

// The text between two looks at the cancel while it is parsed: a megabyte
// of small shapes (50,000 washers) took half a second.
constexpr std::size_t kParsePieceBytes = std::size_t(1) << 18;

// As nsvgParse, but the text goes to the library's scanner a piece at a time,
// with a look at the cancel between pieces: one call over a large file would
// hold a Cancel for seconds. A piece ends just past a markup's end as the
// library's scanner finds it (a comment or CDATA section whole, a tag at its
// first '>' outside a quoted value), so it leaves nothing behind, and the next
// is scanned from where the whole text's scan would be. Like the library, the
// text ends at its first NUL.
// The line of the file each shape was drawn on, in the order of the image's
// shapes, for what is left out of them to be named by it.
using ShapeLines = std::vector<std::pair<const NSVGshape*, int>>;

// The library's handlers, noting the line of each element that makes a shape,
// and the elements the page draws that the library does not. The parse works
// in place: the element's name points into the text, or, for what a <use>
// draws, into a copy of its target (whose shapes take the use's line).
struct LineNotingParse {
    NSVGparser* parser;
    const char* text;
    std::size_t size;
    ShapeLines& lines;
    std::map<std::string, std::size_t>& unread;
    std::size_t counted = 0;
    int line = 1;
    // Whether the element SVG does not have that hides what follows was named.
    bool hiddenNamed = false;
    // What a <switch> passes over the library never sees.
    SvgSwitches switches;
};

// Elements that draw a shape, whose presence in an element SVG does not draw
// is worth a word.
bool DrawsAShape(const char* name)
{
    for (const char* shape : {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "use", "text"})
        if (std::strcmp(name, shape) == 0)
            return true;
    return false;
}

void NoteUnreadSvgElement(LineNotingParse& parse, const char* el)
{
    const char* const name = nsvg__localName(el);
    if (std::strcmp(name, "text") == 0) {
        ++parse.unread[kUnreadText];
    } else if (std::strcmp(name, "image") == 0) {
        ++parse.unread[kUnreadImage];
    } else if (std::strcmp(name, "foreignObject") == 0) {
        // One that asks for an extension is drawn by no viewer, and is
        // passed over before this, in a <switch> or outside one.
        ++parse.unread[kUnreadForeign];
    }
}

void StartElementNotingItsLine(void* ud, const char* el, const char** attr)
{
    auto& parse = *static_cast<LineNotingParse*>(ud);
    if (el >= parse.text && el < parse.text + parse.size) {
        const auto at = static_cast<std::size_t>(el - parse.text);
        if (at > parse.counted) {
            parse.line += static_cast<int>(std::count(parse.text + parse.counted, parse.text + at, '\n'));
            parse.counted = at;
        }
    }
    // The first element of what a <use> draws opens while the use's viewport waits for it.
    const bool referenced = parse.parser->useViewportPending != 0;
    if (!parse.switches.Open(nsvg__localName(el), attr, referenced)) {
        // Named once for each element that holds a shape, as one SVG does
        // not have; in what the page does not draw (<defs>) it hides nothing.
        if (parse.parser->hiddenDepth == 0 && DrawsAShape(nsvg__localName(el)))
            if (const char* const by = parse.switches.NameHiddenByConditions())
                ++parse.unread["<" + std::string(by) + kUnreadConditions];
        return;
    }
    if (parse.parser->hiddenDepth == 0) {
        NoteUnreadSvgElement(parse, el);
        parse.hiddenNamed = false;
    } else if (parse.parser->hiddenBy[0] != '\0' && !parse.hiddenNamed && DrawsAShape(nsvg__localName(el))) {
        // As any SVG viewer, the reader draws neither an element SVG does not
        // have nor what it holds: once named for each that holds a shape.
        ++parse.unread["<" + std::string(parse.parser->hiddenBy) + kUnreadUnknown];
        parse.hiddenNamed = true;
    }
    const NSVGshape* const before = parse.parser->shapesTail;
    nsvg__startElement(parse.parser, el, attr);
    const NSVGshape* const tail = parse.parser->shapesTail;
    // A <use> notes the shapes it draws itself, as they are made.
    if (tail == before || !tail || (!parse.lines.empty() && parse.lines.back().first == tail))
        return;
    parse.lines.emplace_back(tail, parse.line);
}

void EndSvgElement(void* ud, const char* el)
{
    auto& parse = *static_cast<LineNotingParse*>(ud);
    if (parse.switches.Close())
        nsvg__endElement(parse.parser, el);
}

void SvgContent(void* ud, const char* s) { nsvg__content(static_cast<LineNotingParse*>(ud)->parser, s); }

NSVGimage* ParseSvgInPieces(std::vector<char>& text, double dpi, const std::shared_ptr<bv::progress>& progress,
                            double share, ShapeLines& lines, std::map<std::string, std::size_t>& unread)
{
    const std::unique_ptr<NSVGparser, void (*)(NSVGparser*)> parser(nsvg__createParser(), nsvg__deleteParser);
    if (!parser)
        return nullptr;
    parser->dpi = dpi;
    char* const s = text.data();
    LineNotingParse noting{parser.get(), s, std::strlen(s), lines, unread};
    // What a <use> draws goes through the same handlers.
    parser->startelCb = StartElementNotingItsLine;
    parser->endelCb = EndSvgElement;
    parser->contentCb = SvgContent;
    parser->cbData = &noting;
    nsvg__prepareUse(parser.get(), s);
    nsvg__prepareStyles(parser.get(), s);
    if (progress)
        progress->CheckCancel();
    const auto parse = [&](std::size_t from, std::size_t to) {
        const char end = s[to];
        s[to] = '\0';
        nsvg__parseXML(s + from, StartElementNotingItsLine, EndSvgElement, SvgContent, &noting);
        s[to] = end;
    };
    const std::size_t size = std::strlen(s);
    std::size_t from = 0;
    for (std::size_t k = 0; k < size;) {
        if (s[k] != '<') {
            ++k;
            continue;
        }
        const char* const end = nsvg__markupEnd(s + k);
        if (!end)
            break;
        k = static_cast<std::size_t>(end - s);
        if (k - from >= kParsePieceBytes) {
            parse(from, k);
            from = k;
            if (progress) {
                progress->CheckCancel();
                progress->SetFraction(share * static_cast<double>(from) / static_cast<double>(size));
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

bool ReadSvgText(const std::string& document, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal, SvgLeftOut* leftOut, const std::shared_ptr<bv::progress>& progress)
{
    std::string utf8;
    const std::string& text = Utf16DocumentAsUtf8(document, utf8) ? utf8 : document;
    // The document's own XML entities, and what <use> draws, are parsed as
    // more text, each up to the library's budget.
    const std::size_t entityBytes = SvgEntityBudget(text.c_str(), text.size());
    const std::size_t useBytes = nsvg__useBudget(text.c_str(), text.size() + entityBytes);
    const double parseBytes = static_cast<double>(text.size() + entityBytes + useBytes) * bv::kSvgBytesPerFileByte;
    bv::RequireMemory(parseBytes, "The drawing", "to be read");
    if (progress)
        progress->SetFraction(0.0);
    // nanosvg writes into the text it parses.
    std::map<std::string, std::size_t> unread;
    std::vector<char> copy;
    {
        std::string expanded;
        std::size_t notExpanded = 0;
        if (ExpandSvgEntities(text.c_str(), expanded, notExpanded))
            copy.assign(expanded.begin(), expanded.end());
        else
            copy.assign(text.begin(), text.end());
        if (notExpanded > 0)
            unread[kUnreadEntity] += notExpanded;
    }
    copy.push_back('\0');
    // The parse takes the first half of the progress, the paths the rest.
    ShapeLines lines;
    NSVGimage* image = ParseSvgInPieces(copy, kPixelsPerInch, progress, 0.5, lines, unread);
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
    // How far each new closed outline's chords stray from its curves, in inches.
    std::vector<CutStray> newStrays;
    // A few bytes of curve can ask for thousands of points each: the points
    // are tallied as they are made, and once this computer cannot hold them
    // they are counted only, so that the refusal names the whole need.
    bv::DrawingPointTally tally(parseBytes + static_cast<double>(paths) * bv::kSvgBytesPerPath);
    std::size_t unreadable = 0, flat = 0, segments = 0, shapeIndex = 0, coarse = 0;
    std::vector<int> unreadableLines;
    if (image->usesNotDrawn > 0)
        unread[kUnreadUse] += static_cast<std::size_t>(image->usesNotDrawn);
    if (image->elementsInError > 0)
        unread[kUnreadInError] += static_cast<std::size_t>(image->elementsInError);
    if (image->styleTransformsNotRead > 0)
        unread[kUnreadStyleTransform] += static_cast<std::size_t>(image->styleTransformsNotRead);
    SvgViewportClips viewports;
    ReadViewports(*image, viewports, progress);
    std::vector<CPolyline> pieces;
    for (NSVGshape* shape = image->shapes; shape; shape = shape->next, ++shapeIndex) {
        const int line = shapeIndex < lines.size() && lines[shapeIndex].first == shape ? lines[shapeIndex].second : 0;
        for (NSVGpath* path = shape->paths; path; path = path->next) {
            ++done;
            const bool meets = !path->closed && path->npts >= 4 &&
                               std::hypot(path->pts[0] - path->pts[(path->npts - 1) * 2],
                                          path->pts[1] - path->pts[(path->npts - 1) * 2 + 1]) <= kMeetingPixels;
            const bool closedPath = path->closed || meets;
            CPolyline polyline;
            ChordStrays stray;
            std::size_t made = 0, lookedAt = 0;
            bool kept = tally.Holds(0);
            if (path->npts > 0) {
                ++made;
                if (kept)
                    polyline.Add(path->pts[0], path->pts[1], 0.0);
            }
            for (int i = 0; i + 3 < path->npts; i += 3) {
                // A look every few thousand segments or points: a single path
                // may have millions.
                if (++segments % 4096 == 0 || made - lookedAt >= kPointsBetweenLooks) {
                    lookedAt = made;
                    if (progress) {
                        progress->CheckCancel();
                        progress->SetFraction(0.5 + 0.5 * static_cast<double>(done) / static_cast<double>(paths + 1));
                    }
                    kept = kept && tally.Holds(made);
                    if (!kept) {
                        polyline.Clear();
                        stray.Clear();
                    }
                }
                const double* const curve = &path->pts[i * 2];
                const auto before = static_cast<std::size_t>(std::max(polyline.Size() - 1, 0));
                const std::size_t chords = kept ? AppendCubicChords(polyline, curve, kFlattenTolerance)
                                                : CubicChordCount(curve, kFlattenTolerance);
                if (kept)
                    stray.Add(before, static_cast<std::size_t>(std::max(polyline.Size() - 1, 0)),
                              CubicChordStray(curve, kFlattenTolerance));
                if (chords >= kMostChordsPerCurve)
                    ++coarse;
                made += chords;
            }
            if (meets && kept && !polyline.Empty()) {
                // Its end becomes its start exactly, and its last chord strays that much farther.
                const Point start(path->pts[0], path->pts[1], 0.0);
                stray.GrowLast(static_cast<std::size_t>(polyline.Size() - 1), polyline.Last().DistanceXY(start));
                polyline.Last() = start;
            } else if (path->closed && path->npts > 0 && 
                       !(kept && polyline.Last().IsIdentical(polyline.First()))) {
                ++made;
                if (kept) {
                    // A straight side closes it.
                    polyline.Add(path->pts[0], path->pts[1], 0.0);
                    stray.Add(static_cast<std::size_t>(polyline.Size() - 2),
                              static_cast<std::size_t>(polyline.Size() - 1), 0.0);
                }
            }
            if (!tally.Take(made) || !kept || polyline.Empty())
                continue;
            FlipY(polyline, image->height);
            polyline.Scale(1.0 / kPixelsPerInch);
            // A point no drawing reaches, or one beyond a double (infinite
            // or undefined), leaves its path out.
            if (!AllWithinReach(polyline)) {
                if (unreadableLines.empty() || unreadableLines.back() != line)
                    unreadableLines.push_back(line);
                ++unreadable;
                continue;
            }
            if (closedPath && EnclosesNothing(polyline)) {
                ++flat;
                continue;
            }
            // What an inner viewport holds shows only within it: a shape
            // wholly outside is left out, one across its edge cut there.
            pieces.clear();
            const SvgViewportClips::Fit fit = closedPath ? viewports.CutClosed(shape->clip, polyline, pieces)
                                                         : viewports.CutOpen(shape->clip, polyline, pieces);
            if (fit != SvgViewportClips::Fit::Inside && progress)
                progress->CheckCancel();
            if (fit == SvgViewportClips::Fit::Outside)
                continue;
            if (fit == SvgViewportClips::Fit::Cut) {
                // The cut sides are straight; the rest strays as far as the
                // outline did at most.
                const double most = closedPath ? stray.InInches(static_cast<std::size_t>(polyline.Size())).most : 0;
                for (CPolyline& piece : pieces) {
                    if (closedPath && EnclosesNothing(piece))
                        continue;
                    if (closedPath)
                        newStrays.emplace_back(most);
                    (closedPath ? newClosed : newOpen).push_back(std::move(piece));
                }
                continue;
            }
            if (closedPath)
                newStrays.push_back(stray.InInches(static_cast<std::size_t>(polyline.Size())));
            (closedPath ? newClosed : newOpen).push_back(std::move(polyline));
        }
    }
    tally.Settle("The drawing", "to be read");
    if (coarse > 0)
        unread[kUnreadCoarse] += coarse;
    // The outlines the caller brought are taken as drawn.
    std::vector<CutStray> strays(closed.size());
    strays.insert(strays.end(), std::make_move_iterator(newStrays.begin()), std::make_move_iterator(newStrays.end()));
    closed.insert(closed.end(), std::make_move_iterator(newClosed.begin()), std::make_move_iterator(newClosed.end()));
    open.insert(open.end(), std::make_move_iterator(newOpen.begin()), std::make_move_iterator(newOpen.end()));
    const std::size_t repeats = RemoveNearCopiesOfCutOutlines(closed, strays, kCopyDistance, progress);
    if (leftOut) {
        leftOut->paths += unreadable;
        leftOut->pathLines.insert(leftOut->pathLines.end(), unreadableLines.begin(), unreadableLines.end());
        leftOut->repeats += repeats;
        leftOut->flat += flat;
        for (const auto& [kind, count] : unread)
            leftOut->unread[kind] += count;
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
