#pragma once
// SVG drawings as polylines in inches: every path of every shape from its first
// point, its cubic Bezier segments cut into chords within a tolerance of the
// curve (SvgCurves.h), closed and open paths in two lists, closed outlines
// that repeat one another kept once (and counted). Parsing is nanosvg's, at 72 px
// per inch, in double precision: a drawing far from the origin keeps its shape.
// Y is turned over about the drawing's height, so Y points up as in the part.
// A path whose ends meet (within 0.001 mm) is closed, as when it ends with Z.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/NearCopies.h"

namespace bv {
class progress;
}

// Larger files are refused before they are parsed: nanosvg parses a file in
// one call that nothing can interrupt, and this keeps that call short.
// Traced artwork of 50,000 curves takes some 13 MB (bench_drawing_part blobs50k).
constexpr std::size_t kMaxSvgFileBytes = 50u * 1024u * 1024u;

// What the reader left out of a drawing, for the user to be told.
struct SvgLeftOut {
    // Paths with a point no drawing reaches (or no number at all), and the
    // lines of the file that drew them (0 where not known), each once.
    std::size_t paths = 0;
    std::vector<int> pathLines;
    // Closed paths that repeat an earlier one within the copy distance
    // (OutlineCopyDistance.h) and their curves' cut, kept once.
    std::size_t repeats = 0;
    // Closed paths of fewer than three points, which enclose nothing.
    std::size_t flat = 0;
    // Elements the page draws that the reader does not, by kind ("<text>",
    // a <use> it cannot draw, a path whose data is in error), how many of each.
    std::map<std::string, std::size_t> unread;
};

// Appends to both lists; false (lists untouched) when the file cannot be read,
// is too large or cannot be parsed; `refusal`, when given, then says why. A
// drawing whose points this computer cannot hold is refused with the need
// named (bv::Exception); a progress, when given, is stepped and its cancel
// ends the reading (bv::progress_exception).
bool ReadSvgFile(const std::string& path, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal = nullptr, SvgLeftOut* leftOut = nullptr,
                 const std::shared_ptr<bv::progress>& progress = nullptr);
// The same for a document in memory (parsed on a copy of the text).
bool ReadSvgText(const std::string& text, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal = nullptr, SvgLeftOut* leftOut = nullptr,
                 const std::shared_ptr<bv::progress>& progress = nullptr);
