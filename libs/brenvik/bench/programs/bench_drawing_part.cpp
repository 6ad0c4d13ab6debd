// bench_drawing_part CASE|FILE.dxf|FILE.svg [write FILE | job OUT.bvf | cancel SECONDS | gaps]
//
// A drawing of the largest real kind made into a part, phase by phase: read,
// outlines (joined), the part (extrusion faces and mesh object); with "job" the
// job holding that part, with a Contour picking every closed outline of it and a
// Drilling of every top outline as a measured hole, is then saved and opened again. held_mb is what the job held before its save;
// save_peak_mb and load_peak_mb what the save added to it and what the load
// held at its peak (the resident high-water mark reset before each). CASE is one of
//   circles     a perforated panel: 9,000 circles of 3 mm in a plate (DXF)
//   circles50k  the same with 50,000 circles (DXF)
//   cad         20,000 splines and 50,000 lines making 5,000 plates (DXF)
//   farend      20,000 lines of 5,000 squares, one end at 1e12 (DXF);
//               farendX with that end at X (farend60000: the same lines near)
//   strokesX    20,000 separate short lines, one end of the last at X, all
//               left open (DXF)
//   blobs20k    20,000 traced blobs of 3 mm, five cubics each (SVG)
//   blobs50k    50,000 of them (SVG)
//   sign        2,000 letters, each drawn twice 1 mm apart (SVG)
//   lattice     71 x 71 bars crossing one another (SVG)
//   tiles       100 x 100 squares sharing their edges (SVG)
//   grilleN     a vent grille: a plate with N slots of 100 x 0.1, 0.3 apart,
//               their ends in one line (DXF); grilleNoff with the ends moved
//               by up to 0.5
//   slots12k    12,000 slots side by side, 1 x 40 with round ends (SVG)
//   slots25k    25,000 of them (SVG)
//   concentric  5,000 concentric circles, a pixel apart (SVG); concentricN N of them
//   nestedN     N squares nested a pixel apart (SVG)
//   washersN    N washers side by side, each a circle of 3 and its hole (SVG)
//   strayM      9,000 holes of 0.8 in a plate of 100 and a square of 1 mm
//               M metres away (M = 0: none) (DXF)
//   squaresN    N concentric squares 0.1 apart (DXF)
//   cubics      500 closed cubics crossing one another (SVG)
//   specks      a million tiny triangles, each a subpath of one path (SVG, 9 MB)
//   cornerN     N squares sharing one corner, their sides overlapping along both axes (DXF)
//   baseN       N nested rectangles standing on one base line (DXF)
//   spiralN     one closed ring of N points, a square spiral band (DXF)
//   ventN       N slots of 0.1 x 100 at a 0.2 pitch as closed polylines (DXF);
//               ventNsplit with an extra point on a long side of each, at a height of its own
//               and 0.03 off the line (so that the joining's simplification keeps it)
//   ringsN      N concentric circles 0.05 apart (DXF)
//   artN        string art: one ring of N points on a circle, each joined to the one
//               two fifths of the way round, every edge crossing most others (DXF)
//   barsN       N bars of 100 x 0.5 turned about one middle, all crossing there (DXF)
//   spikesN     one ring of N spikes 50 tall at a pitch of 0.02, every edge across
//               its box, the points closer than a cut may pass between (DXF)
//   leaningN    one ring of N spikes 20 tall at a pitch of 1/30, each apex 400 to
//               the side of its base: leaning12000 has one outline (DXF)
//   gearN       one ring: a gear of N pointed teeth 10 tall at a pitch of 1/16,
//               pointing every way, their points thinner than the weld (DXF)
//   sunburstN   one ring of N pointed rays 30 long round a hub of radius 20, each
//               as wide as its pitch at the hub; sunburstNhalf half the pitch (DXF)
//   feetN       one ring of N spikes 20 tall leaning 45 degrees across 100, its
//               closing side running through every spike's foot; feetNturned
//               turned by 117.3 degrees, its points off the grid (DXF)
// and prints one line of figures:
//   shapes N read_s S outlines N join_s S points N faces N part_s S peak_mb N part_hash H
//   [picked_points N held_mb N save_s S save_peak_mb N load_s S load_peak_mb N file_mb N]
// "part_hash" is a hash of the part's faces and edges, the same for a part made alike;
// "shapes" counts what the drawing drew (closed shapes; 0 for a file),
// "outlines" what came out of the reader; anything else the reader said goes
// to standard error. A file named FILE.dxf or FILE.svg is read in place of a
// made case (the SVG's units taken as millimetres).
// "write" only writes the drawing to FILE; "cancel" cancels the work after
// SECONDS and prints the phase it was in and how long it took to stop:
//   cancelled_in PHASE after_s S latency_s S
// "gaps" prints the longest stretches of the work that looked at no Cancel:
//   unpolled_s S from_s S in PHASE at FRACTION
// peak_mb is the process's resident
// high-water mark: run one case at a time, heavy ones under a memory cap.

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "../../../bv/bench/peak_memory.h"
#include "../../../bv/tests/layout_drawings.h"
#include "../../tests/drawing_families.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/SvgImport.h"
#include "bv/Exception.h"
#include "brenvik/DrawingPart.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/DXFReader.h"
#include "camlib/JoinOpenPolylines.h"
#include "camlib/OutlineCopyDistance.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OpContour.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr double kPi = 3.14159265358979323846;

// A small deterministic jitter in [-1, 1].
double Jitter(int a, int b)
{
    const unsigned h = static_cast<unsigned>(a) * 2654435761u ^ static_cast<unsigned>(b) * 40503u;
    return ((h >> 8) % 20001) / 10000.0 - 1.0;
}

struct Drawing {
    std::string text;
    bool svg = false;
    std::size_t shapes = 0;
};

// ---- DXF ----

// A header in millimetres, or none (the unit asked of the user, and the
// joining tolerance 0.001 of whatever it is).
std::string DxfHeader(bool millimetres = true)
{
    return std::string(millimetres ? "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n" : "") +
           "0\nSECTION\n2\nENTITIES\n";
}
std::string DxfFooter() { return "0\nENDSEC\n0\nEOF\n"; }

std::string DxfLine(double x1, double y1, double x2, double y2)
{
    return fmt::format("0\nLINE\n8\n0\n10\n{}\n20\n{}\n30\n0\n11\n{}\n21\n{}\n31\n0\n", x1, y1, x2, y2);
}

std::string DxfClosedRectangle(double x0, double y0, double x1, double y1)
{
    return fmt::format("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n{}\n20\n{}\n10\n{}\n20\n{}\n10\n{}\n20\n{}\n10\n{}\n20\n{}\n",
                       x0, y0, x1, y0, x1, y1, x0, y1);
}

Drawing Circles(int count)
{
    const int columns = count <= 9000 ? 100 : 250;
    const int rows = (count + columns - 1) / columns;
    Drawing d;
    d.text = DxfHeader();
    d.text += DxfClosedRectangle(0, 0, columns * 5.0 + 5.0, rows * 5.0 + 5.0);
    for (int i = 0; i < count; ++i)
        d.text += fmt::format("0\nCIRCLE\n8\n0\n10\n{}\n20\n{}\n30\n0\n40\n1.5\n", 5.0 + 5.0 * (i % columns),
                              5.0 + 5.0 * (i / columns));
    d.text += DxfFooter();
    d.shapes = static_cast<std::size_t>(count) + 1;
    return d;
}

// 9,000 holes of 0.8 at a pitch of 1.04 in a plate of 100, and a square of
// 1 far away: a stray entity that a grid sized by the drawing's box would
// fit the whole panel into one cell for.
Drawing StrayPanel(double metres)
{
    const int columns = 95, count = 9000;
    Drawing d;
    d.text = DxfHeader();
    d.text += DxfClosedRectangle(0, 0, 100, 100);
    for (int i = 0; i < count; ++i)
        d.text += fmt::format("0\nCIRCLE\n8\n0\n10\n{}\n20\n{}\n30\n0\n40\n0.4\n", 1.0 + 1.04 * (i % columns),
                              1.0 + 1.04 * (i / columns));
    if (metres > 0)
        d.text += DxfClosedRectangle(1000 * metres, 1000 * metres, 1000 * metres + 1, 1000 * metres + 1);
    d.text += DxfFooter();
    d.shapes = static_cast<std::size_t>(count) + (metres > 0 ? 2 : 1);
    return d;
}

// Concentric squares 0.1 apart: nested far closer than their sides are long.
Drawing NestedSquares(int count)
{
    Drawing d;
    d.text = DxfHeader();
    for (int k = 1; k <= count; ++k)
        d.text += DxfClosedRectangle(-0.1 * k, -0.1 * k, 0.1 * k, 0.1 * k);
    d.text += DxfFooter();
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

// A cubic spline (clamped, four control points) from a to b bulging by the
// control points c1, c2.
std::string DxfCubic(double ax, double ay, double c1x, double c1y, double c2x, double c2y, double bx, double by)
{
    return fmt::format("0\nSPLINE\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n"
                       "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                       "10\n{}\n20\n{}\n30\n0\n10\n{}\n20\n{}\n30\n0\n10\n{}\n20\n{}\n30\n0\n10\n{}\n20\n{}\n30\n0\n",
                       ax, ay, c1x, c1y, c2x, c2y, bx, by);
}

// A spline through evenly spaced control points on the straight line from a
// to b, as CAD programs write a side they keep editable (clamped, cubic).
std::string DxfStraightSpline(double ax, double ay, double bx, double by, int controls)
{
    std::string text = fmt::format("0\nSPLINE\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n{}\n73\n{}\n74\n0\n",
                                   controls + 4, controls);
    for (int k = 0; k < controls + 4; ++k)
        text += fmt::format("40\n{}\n", std::clamp(k - 3, 0, controls - 3));
    for (int c = 0; c < controls; ++c) {
        const double t = static_cast<double>(c) / (controls - 1);
        text += fmt::format("10\n{}\n20\n{}\n30\n0\n", ax + t * (bx - ax), ay + t * (by - ay));
    }
    return text;
}

// 5,000 plates of 20 x 16 with chamfered corners: the four sides are splines
// of 16 and 25 control points, the corners ten lines; the splines come first
// in the file, as CAD programs write a drawing by entity kind.
Drawing Cad()
{
    const int columns = 100, count = 5000;
    const double w = 20, h = 16, c = 2;
    std::string splines, lines;
    for (int i = 0; i < count; ++i) {
        const double l = 25.0 * (i % columns), b = 20.0 * (i / columns), r = l + w, t = b + h;
        splines += DxfStraightSpline(l + c, b, r - c, b, 16);
        splines += DxfStraightSpline(r, b + c, r, t - c, 25);
        splines += DxfStraightSpline(r - c, t, l + c, t, 16);
        splines += DxfStraightSpline(l, t - c, l, b + c, 25);
        // Two corners in two lines, two in three.
        lines += DxfLine(r - c, b, r - c / 2, b + c / 4) + DxfLine(r - c / 2, b + c / 4, r, b + c);
        lines += DxfLine(r, t - c, r - c / 4, t - c / 2) + DxfLine(r - c / 4, t - c / 2, r - c / 2, t - c / 4) +
                 DxfLine(r - c / 2, t - c / 4, r - c, t);
        lines += DxfLine(l + c, t, l + c / 2, t - c / 4) + DxfLine(l + c / 2, t - c / 4, l, t - c);
        lines += DxfLine(l, b + c, l + c / 4, b + c / 2) + DxfLine(l + c / 4, b + c / 2, l + c / 2, b + c / 4) +
                 DxfLine(l + c / 2, b + c / 4, l + c, b);
    }
    Drawing d;
    d.text = DxfHeader() + splines + lines + DxfFooter();
    d.shapes = count;
    return d;
}

// 5,000 squares of four lines; one line of the last square runs out to `far`
// (1e12, the largest number the reader takes). No unit: the joining
// tolerance is 0.001.
Drawing FarEnd(double far)
{
    const int columns = 100, count = 5000;
    std::string text = DxfHeader(false);
    for (int i = 0; i < count; ++i) {
        const double x = 15.0 * (i % columns), y = 15.0 * (i / columns);
        text += DxfLine(x, y, x + 10, y) + DxfLine(x + 10, y, x + 10, y + 10) + DxfLine(x + 10, y + 10, x, y + 10);
        text += i + 1 == count ? DxfLine(x, y + 10, far, y) : DxfLine(x, y + 10, x, y);
    }
    Drawing d;
    d.text = text + DxfFooter();
    d.shapes = count - 1;
    return d;
}

// 20,000 lines of 10 that meet nothing, 15 apart; the last runs out to `far`.
Drawing Strokes(double far)
{
    const int columns = 200, count = 20000;
    std::string text = DxfHeader(false);
    for (int i = 0; i < count; ++i) {
        const double x = 15.0 * (i % columns), y = 15.0 * (i / columns);
        text += DxfLine(x, y, i + 1 == count ? far : x + 10, y);
    }
    Drawing d;
    d.text = text + DxfFooter();
    d.shapes = 0;
    return d;
}

// A plate with slots of 100 x 0.1 whose left ends line up (or, staggered,
// move by up to 0.5).
Drawing Grille(int slots, bool staggered)
{
    const double pitch = 0.3;
    std::string text = DxfHeader();
    text += DxfClosedRectangle(0, 0, 110, slots * pitch + 5);
    for (int i = 0; i < slots; ++i) {
        const double x = 5 + (staggered ? 0.25 * (Jitter(i, 7) + 1.0) : 0.0), y = 2.5 + pitch * i;
        text += DxfClosedRectangle(x, y, x + 100, y + 0.1);
    }
    Drawing d;
    d.text = text + DxfFooter();
    d.shapes = static_cast<std::size_t>(slots) + 1;
    return d;
}

std::string DxfClosedPolyline(const std::vector<std::pair<double, double>>& points)
{
    std::string text = fmt::format("0\nLWPOLYLINE\n8\n0\n90\n{}\n70\n1\n", points.size());
    for (const auto& [x, y] : points)
        text += fmt::format("10\n{}\n20\n{}\n", x, y);
    return text;
}

// Closed outlines, whether or not they repeat their first point at the end.
Drawing DxfOf(const std::vector<CPolyline>& outlines)
{
    Drawing d;
    d.text = DxfHeader();
    for (const CPolyline& outline : outlines) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < outline.Size(); ++i)
            points.emplace_back(outline.At(i).x, outline.At(i).y);
        if (points.size() > 1 && points.front() == points.back())
            points.pop_back();
        d.text += DxfClosedPolyline(points);
    }
    d.text += DxfFooter();
    d.shapes = outlines.size();
    return d;
}

Drawing DxfOf(const fixtures::LayoutDrawing& drawing) { return DxfOf(drawing.outlines); }

Drawing Rings(int count)
{
    Drawing d;
    d.text = DxfHeader();
    for (int i = 1; i <= count; ++i)
        d.text += fmt::format("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n{}\n", 0.05 * i);
    d.text += DxfFooter();
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

// ---- SVG ----

std::string SvgHeader(double width, double height)
{
    return fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}mm\" height=\"{1}mm\" viewBox=\"0 0 {0} {1}\">\n",
                       width, height);
}

// Blobs of about 3 mm as a tracing program writes them: five cubics a blob,
// their joins smooth, the radius wobbling.
Drawing Blobs(int count)
{
    const int columns = 250;
    const int rows = (count + columns - 1) / columns;
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(columns * 4.0 + 4.0, rows * 4.0 + 4.0);
    for (int i = 0; i < count; ++i) {
        const double cx = 4.0 + 4.0 * (i % columns), cy = 4.0 + 4.0 * (i / columns);
        double px[5], py[5], tx[5], ty[5];
        for (int s = 0; s < 5; ++s) {
            const double a = 2 * kPi * s / 5;
            const double r = 1.5 * (1.0 + 0.15 * Jitter(i, s));
            px[s] = cx + r * std::cos(a);
            py[s] = cy + r * std::sin(a);
            // The tangent's length for a fifth of a circle.
            const double t = r * 4.0 / 3.0 * std::tan(kPi / 10);
            tx[s] = -t * std::sin(a);
            ty[s] = t * std::cos(a);
        }
        std::string path = fmt::format("<path d=\"M{:.3f} {:.3f}", px[0], py[0]);
        for (int s = 0; s < 5; ++s) {
            const int n = (s + 1) % 5;
            path += fmt::format("C{:.3f} {:.3f} {:.3f} {:.3f} {:.3f} {:.3f}", px[s] + tx[s], py[s] + ty[s],
                                px[n] - tx[n], py[n] - ty[n], px[n], py[n]);
        }
        d.text += path + "Z\"/>\n";
    }
    d.text += "</svg>\n";
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

std::string SvgPolygon(const std::vector<std::pair<double, double>>& points)
{
    std::string path = "<path d=\"M";
    for (std::size_t i = 0; i < points.size(); ++i)
        path += fmt::format("{}{:.3f} {:.3f}", i == 0 ? "" : " L", points[i].first, points[i].second);
    return path + "Z\"/>\n";
}

// The outlines of one letter 10 high at (x, y): an E, an O (two rings of
// curves) or an S-like band, in turn.
std::vector<std::vector<std::pair<double, double>>> Letter(int which, double x, double y)
{
    std::vector<std::vector<std::pair<double, double>>> outlines;
    if (which % 3 == 0) {
        outlines.push_back({{x, y}, {x + 6, y}, {x + 6, y + 2}, {x + 2, y + 2}, {x + 2, y + 4}, {x + 5, y + 4},
                            {x + 5, y + 6}, {x + 2, y + 6}, {x + 2, y + 8}, {x + 6, y + 8}, {x + 6, y + 10},
                            {x, y + 10}});
    } else if (which % 3 == 1) {
        for (double r : {5.0, 3.2}) {
            auto& ring = outlines.emplace_back();
            for (int k = 0; k < 48; ++k)
                ring.emplace_back(x + 3.5 + 0.7 * r * std::cos(2 * kPi * k / 48), y + 5 + r * std::sin(2 * kPi * k / 48));
        }
    } else {
        auto& band = outlines.emplace_back();
        for (int k = 0; k <= 40; ++k) {
            const double t = k / 40.0;
            band.emplace_back(x + 3 + 2.5 * std::sin(2 * kPi * t), y + 10 * t);
        }
        for (int k = 40; k >= 0; --k) {
            const double t = k / 40.0;
            band.emplace_back(x + 5 + 2.5 * std::sin(2 * kPi * t), y + 10 * t);
        }
    }
    return outlines;
}

Drawing Sign()
{
    const int columns = 50, count = 2000;
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(columns * 9.0 + 10, (count / columns) * 14.0 + 10);
    for (int i = 0; i < count; ++i) {
        const double x = 5 + 9.0 * (i % columns), y = 5 + 14.0 * (i / columns);
        // The bold effect: the letter again, 1 mm off.
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{0.8, 0.6}})
            for (const auto& outline : Letter(i, x + dx, y + dy))
                d.text += SvgPolygon(outline);
    }
    d.text += "</svg>\n";
    d.shapes = 2 * static_cast<std::size_t>(count);
    return d;
}

Drawing Lattice()
{
    const int bars = 71;
    const double pitch = 14, wide = 2, length = bars * pitch;
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(length + 20, length + 20);
    for (int i = 0; i < bars; ++i) {
        const double a = 10 + pitch * i, b = a + wide;
        d.text += SvgPolygon({{5, a}, {length + 10, a}, {length + 10, b}, {5, b}});
        d.text += SvgPolygon({{a, 5}, {b, 5}, {b, length + 10}, {a, length + 10}});
    }
    d.text += "</svg>\n";
    d.shapes = 2 * bars;
    return d;
}

Drawing Tiles()
{
    const int side = 100;
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(side * 5.0 + 10, side * 5.0 + 10);
    for (int i = 0; i < side * side; ++i) {
        const double x = 5 + 5.0 * (i % side), y = 5 + 5.0 * (i / side);
        d.text += SvgPolygon({{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}});
    }
    d.text += "</svg>\n";
    d.shapes = static_cast<std::size_t>(side) * side;
    return d;
}

Drawing Slots(int count)
{
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(count * 2.0 + 10, 50);
    for (int i = 0; i < count; ++i)
        d.text += fmt::format("<rect x=\"{}\" y=\"5\" width=\"1\" height=\"40\" rx=\"0.5\"/>\n", 5 + 2 * i);
    d.text += "</svg>\n";
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

// In pixels, a pixel apart: each circle within the near-copy tolerance of the next.
Drawing Concentric(int count)
{
    Drawing d;
    d.svg = true;
    d.text = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\">\n", 2 * count);
    for (int i = 0; i < count; ++i)
        d.text += fmt::format("<circle cx=\"{0}\" cy=\"{0}\" r=\"{1}\"/>\n", count, i + 1);
    d.text += "</svg>\n";
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

// In pixels, N squares nested a pixel apart about one middle.
Drawing NestedSvgSquares(int count)
{
    Drawing d;
    d.svg = true;
    d.text = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\">\n", 2 * count + 2);
    for (int i = 1; i <= count; ++i)
        d.text += fmt::format("<rect x=\"{0}\" y=\"{0}\" width=\"{1}\" height=\"{1}\"/>\n", count + 1 - i, 2 * i);
    d.text += "</svg>\n";
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

// N washers side by side in rows, each a circle of 3 with a hole of 1.5 (in
// millimetres), 4 apart.
Drawing SvgWashers(int count)
{
    Drawing d;
    d.svg = true;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    d.text = SvgHeader(4.0 * columns + 4, 4.0 * ((count + columns - 1) / columns) + 4);
    for (int i = 0; i < count; ++i) {
        const double x = 4.0 + 4.0 * (i % columns), y = 4.0 + 4.0 * (i / columns);
        d.text += fmt::format("<circle cx=\"{0}\" cy=\"{1}\" r=\"1.5\"/><circle cx=\"{0}\" cy=\"{1}\" r=\"0.75\"/>\n", x, y);
    }
    d.text += "</svg>\n";
    d.shapes = 2 * static_cast<std::size_t>(count);
    return d;
}

// Closed cubics between points of a square of 1,000, each crossing most others.
Drawing CrossingCubics(int count)
{
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(1000, 1000);
    unsigned state = 1;
    const auto at = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 1000;
    };
    for (int i = 0; i < count; ++i) {
        const unsigned x0 = at(), y0 = at(), x1 = at(), y1 = at(), x2 = at(), y2 = at(), x3 = at(), y3 = at();
        d.text += fmt::format("<path d=\"M{} {}C{} {} {} {} {} {}Z\"/>\n", x0, y0, x1, y1, x2, y2, x3, y3);
    }
    d.text += "</svg>\n";
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

// Tiny triangles as one path of subpaths, nine bytes each: "m2 0h1v1z".
Drawing Specks(int count)
{
    const int columns = 1000;
    Drawing d;
    d.svg = true;
    d.text = SvgHeader(2.0 * columns + 10, 2.0 * (count / columns) + 10) + "<path d=\"M5 5";
    for (int i = 0; i < count; ++i)
        d.text += i % columns == columns - 1 ? "m-1998 2h1v1z" : "m2 0h1v1z";
    d.text += "\"/>\n</svg>\n";
    d.shapes = static_cast<std::size_t>(count);
    return d;
}

bool MakeCase(const std::string& name, Drawing& d)
{
    const auto endsWith = [&name](const char* end) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, end) == 0;
    };
    if (endsWith(".dxf") || endsWith(".svg")) {
        std::ifstream in(name, std::ios::binary);
        if (!in)
            return false;
        d.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        d.svg = endsWith(".svg");
        return true;
    }
    if (name == "circles")
        d = Circles(9000);
    else if (name == "circles50k")
        d = Circles(50000);
    else if (name == "cad")
        d = Cad();
    else if (name == "farend")
        d = FarEnd(1e12);
    else if (name.rfind("farend", 0) == 0 && std::atof(name.c_str() + 6) > 0)
        d = FarEnd(std::atof(name.c_str() + 6));
    else if (name.rfind("strokes", 0) == 0 && std::atof(name.c_str() + 7) > 0)
        d = Strokes(std::atof(name.c_str() + 7));
    else if (name == "blobs20k")
        d = Blobs(20000);
    else if (name == "blobs50k")
        d = Blobs(50000);
    else if (name == "sign")
        d = Sign();
    else if (name == "lattice")
        d = Lattice();
    else if (name == "tiles")
        d = Tiles();
    else if (name.rfind("grille", 0) == 0 && std::atoi(name.c_str() + 6) > 0)
        d = Grille(std::atoi(name.c_str() + 6), name.size() > 3 && name.compare(name.size() - 3, 3, "off") == 0);
    else if (name == "slots12k")
        d = Slots(12000);
    else if (name == "slots25k")
        d = Slots(25000);
    else if (name == "concentric")
        d = Concentric(5000);
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 10)); n > 0 && name.rfind("concentric", 0) == 0)
        d = Concentric(n);
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 6)); n > 0 && name.rfind("nested", 0) == 0)
        d = NestedSvgSquares(n);
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 7)); n > 0 && name.rfind("washers", 0) == 0)
        d = SvgWashers(n);
    else if (name.rfind("stray", 0) == 0 && name.size() > 5)
        d = StrayPanel(std::atof(name.c_str() + 5));
    else if (name.rfind("squares", 0) == 0 && std::atoi(name.c_str() + 7) > 0)
        d = NestedSquares(std::atoi(name.c_str() + 7));
    else if (name == "cubics")
        d = CrossingCubics(500);
    else if (name == "specks")
        d = Specks(1000000);
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 6)); n > 0 && name.rfind("corner", 0) == 0)
        d = DxfOf(fixtures::CornerSquares(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 4)); n > 0 && name.rfind("base", 0) == 0)
        d = DxfOf(fixtures::BaseRectangles(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 6)); n > 0 && name.rfind("spiral", 0) == 0)
        d = DxfOf(fixtures::SpiralBand(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 4)); n > 0 && name.rfind("vent", 0) == 0)
        d = DxfOf(fixtures::TallSlots(n, name.find("split") != std::string::npos ? 0.03 : 0.0));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 5)); n > 0 && name.rfind("rings", 0) == 0)
        d = Rings(n);
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 3)); n > 0 && name.rfind("art", 0) == 0)
        d = DxfOf(fixtures::StringArt(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 4)); n > 0 && name.rfind("bars", 0) == 0)
        d = DxfOf(fixtures::CrossedBars(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 6)); n > 0 && name.rfind("spikes", 0) == 0)
        d = DxfOf(fixtures::Spikes(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 7)); n > 0 && name.rfind("leaning", 0) == 0)
        d = DxfOf(fixtures::LeaningSpikes(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 4)); n > 0 && name.rfind("gear", 0) == 0)
        d = DxfOf(fixtures::FineGear(n));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 8)); n > 0 && name.rfind("sunburst", 0) == 0)
        d = DxfOf(drawing_families::Sunburst(n, 20, 30, name.find("half") != std::string::npos ? 0.5 : 1.0));
    else if (const int n = std::atoi(name.c_str() + std::min<std::size_t>(name.size(), 4)); n > 0 && name.rfind("feet", 0) == 0) {
        auto feet = drawing_families::SpikesTouchingAtTheirFeet(n, 100, 20, 20);
        if (name.find("turned") != std::string::npos)
            drawing_families::Turn(feet, 117.3);
        d = DxfOf(feet);
    } else
        return false;
    return true;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "bench_drawing_part: %s\n", why.c_str());
    return 1;
}

// The figures of one run of the path, and the phase it is in.
struct Run {
    std::atomic<int> phase{0};  // 0 reading, 1 joining, 2 the part, 3 done
    double readSeconds = 0, joinSeconds = 0, partSeconds = 0;
    std::size_t outlines = 0, points = 0, faces = 0;
    std::shared_ptr<bvPolygonObject> object;
};

const char* const kPhases[] = {"reading", "joining", "part", "done"};

// FNV-1a over every corner of every face and every edge's points, to tell a
// part made alike from one made otherwise.
std::uint64_t PartHash(const bvPolygonObject* object)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const Pointf& p) {
        for (const float v : {p.x, p.y, p.z}) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    };
    if (!object)
        return hash;
    for (std::size_t i = 0; i < object->GetTriangleCount(); ++i)
        for (const Pointf& p : object->GetTriangle(static_cast<int>(i)).v)
            mix(p);
    for (const PolygonEdge& edge : *object->GetEdges())
        for (int k = 0; k < edge.polyline.Size(); ++k)
            mix(edge.polyline.At(k));
    return hash;
}

// Reads, joins and makes the part as the extrude command does, stepping the
// progress; throws what the path throws (a refusal, a cancel).
void MakePart(Drawing& drawing, const std::shared_ptr<bv::progress>& progress, Run& run)
{
    std::vector<CPolyline> closed, open;
    const auto readStart = Clock::now();
    if (drawing.svg) {
        std::wstring refusal;
        SvgLeftOut leftOut;
        if (!ReadSvgText(drawing.text, closed, open, &refusal, &leftOut, progress))
            throw bv::Exception("the SVG was refused: " + ToUtf8(refusal));
        run.readSeconds = Seconds(readStart);
        for (const auto& [kind, count] : leftOut.unread)
            std::fprintf(stderr, "reader: not drawn: %zu %s\n", count, kind.c_str());
        // The drawings are in millimetres; the reader gives inches.
        for (CPolyline& outline : closed)
            outline.Scale(25.4);
    } else {
        DXFReader reader;
        reader.SetProgress(progress);
        reader.ReadDxfText(drawing.text);
        run.readSeconds = Seconds(readStart);
        for (const std::wstring& error : reader.GetErrors())
            std::fprintf(stderr, "reader: %s\n", ToUtf8(error).c_str());
        run.phase = 1;
        const auto joinStart = Clock::now();
        // As the extrude command joins: 0.001 inch when the unit is known, else 0.001 of the unit.
        const double tolerance = reader.UnitsKnown() ? 0.0254 / reader.GetUnitScale() : 0.001;
        CollectDrawingOutlines(reader.GetLayers(), tolerance,
                           OutlineCopyDistance(reader.UnitsKnown(), reader.GetUnitScale()), closed, open, progress);
        run.joinSeconds = Seconds(joinStart);
    }
    drawing.text.clear();
    drawing.text.shrink_to_fit();
    run.outlines = closed.size();
    for (const CPolyline& outline : closed)
        run.points += static_cast<std::size_t>(outline.Size());
    run.phase = 2;
    const auto partStart = Clock::now();
    run.object = MakeDrawingPart(closed, 3.0, progress);
    run.partSeconds = Seconds(partStart);
    run.faces = run.object ? run.object->GetTriangleCount() : 0;
    run.phase = 3;
}

// The longest stretches of the work in which nothing looked at the Cancel
// (what a Cancel pressed at their start would wait), with the phase and the
// progress shown as each began.
int LongestWaitsForCancel(Drawing& drawing)
{
    Run run;
    const auto progress = bv::progress::Create();
    struct Wait {
        double seconds, from, fraction;
        int phase;
    };
    std::vector<Wait> waits;
    std::mutex lock;
    const auto start = Clock::now();
    double last = 0, lastFraction = 0;
    int lastPhase = 0;
    progress->SetHook([&](bv::progress_event event, bv::progress*) {
        if (event != bv::progress_event::poll)
            return;
        const std::lock_guard<std::mutex> guard(lock);
        const double now = Seconds(start);
        waits.push_back({now - last, last, lastFraction, lastPhase});
        std::push_heap(waits.begin(), waits.end(), [](const Wait& a, const Wait& b) { return a.seconds > b.seconds; });
        if (waits.size() > 8) {
            std::pop_heap(waits.begin(), waits.end(), [](const Wait& a, const Wait& b) { return a.seconds > b.seconds; });
            waits.pop_back();
        }
        last = now;
        lastFraction = progress->GetFraction();
        lastPhase = run.phase;
    });
    try {
        MakePart(drawing, progress, run);
    } catch (const bv::Exception& e) {
        return Fail("the drawing was refused: " + e.GetMessage());
    }
    progress->SetHook(nullptr);
    waits.push_back({Seconds(start) - last, last, lastFraction, lastPhase});
    std::sort(waits.begin(), waits.end(), [](const Wait& a, const Wait& b) { return a.seconds > b.seconds; });
    std::printf("total_s %.3f points %zu\n", Seconds(start), run.points);
    for (std::size_t i = 0; i < std::min<std::size_t>(waits.size(), 8); ++i)
        std::printf("unpolled_s %.3f from_s %.3f in %s at %.3f\n", waits[i].seconds, waits[i].from,
                    kPhases[waits[i].phase], waits[i].fraction);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 3 ? argv[2] : "";
    Drawing drawing;
    if ((argc != 2 && argc != 4 && !(argc == 3 && mode == "gaps")) ||
        (argc == 4 && mode != "write" && mode != "job" && mode != "cancel") ||
        !MakeCase(argv[1], drawing)) {
        std::fprintf(stderr, "usage: bench_drawing_part circles|circles50k|cad|farend[X]|strokesX|blobs20k|blobs50k|sign|lattice|tiles|grilleN[off]"
                             "|slots12k|slots25k|concentric[N]|nestedN|washersN|cubics|specks"
                             "|FILE.dxf|FILE.svg [write FILE | job OUT.bvf | cancel SECONDS | gaps]\n");
        return 2;
    }
    if (mode == "gaps") {
        std::fprintf(stderr, "the drawing: %.0f KB\n", static_cast<double>(drawing.text.size()) / 1024.0);
        return LongestWaitsForCancel(drawing);
    }
    if (mode == "write") {
        std::ofstream(argv[3], std::ios::binary) << drawing.text;
        return 0;
    }
    spdlog::set_default_logger(spdlog::stderr_logger_mt("bench_drawing_part"));
    spdlog::set_level(spdlog::level::warn);
    RegisterMachineOps();

    Run run;
    const auto progress = bv::progress::Create();
    if (mode == "cancel") {
        // Cancel after the given time, and how long the work takes to stop.
        const double after = std::atof(argv[3]);
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            try {
                MakePart(drawing, progress, run);
            } catch (...) {
            }
            ended = true;
        });
        const auto start = Clock::now();
        while (!ended && Seconds(start) < after)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int phase = run.phase;
        const auto cancelled = Clock::now();
        progress->Cancel();
        worker.join();
        std::printf("cancelled_in %s after_s %.3f latency_s %.3f\n", ended && phase == 3 ? "nothing" : kPhases[phase],
                    Seconds(start) - Seconds(cancelled), Seconds(cancelled));
        return 0;
    }
    try {
        MakePart(drawing, progress, run);
    } catch (const bv::Exception& e) {
        return Fail("the drawing was refused: " + e.GetMessage());
    }
    std::printf("shapes %zu read_s %.3f outlines %zu join_s %.3f points %zu faces %zu part_s %.3f peak_mb %.0f "
                "part_hash %016llx",
                drawing.shapes, run.readSeconds, run.outlines, run.joinSeconds, run.points, run.faces,
                run.partSeconds, PeakMegabytes(), static_cast<unsigned long long>(PartHash(run.object.get())));
    if (mode == "job" && run.object) {
        // The part with every closed outline picked by a Contour, the most a
        // 2-D operation picks: saved, then opened again, each with its own peak.
        auto model = std::make_shared<CPolygonModel2>();
        model->AddObject(run.object);
        model->SetIs2D(true);
        auto doc = std::make_shared<CBrenvikDoc>();
        doc->SetGeometry(model);
        FitStockAndZeroUndoable(doc);
        auto contour = std::make_shared<bvOpContour>();
        std::size_t picked = 0;
        for (const PolygonEdge& edge : *run.object->GetEdges())
            if (edge.polyline.Size() > 2 && edge.polyline.First() == edge.polyline.Last()) {
                OpContour outline(edge.polyline);
                outline.uuid = edge.uuid;
                contour->AddContour(outline);
                picked += static_cast<std::size_t>(edge.polyline.Size());
            }
        doc->GetJob()->AddMachineOp(contour);
        // And a Drilling with a measured hole at every top outline, as a
        // perforated panel is drilled.
        auto drilling = std::make_shared<bvOpDrilling>();
        for (const PolygonEdge& edge : *run.object->GetEdges())
            if (edge.polyline.Size() > 2 && edge.polyline.First() == edge.polyline.Last() &&
                edge.polyline.First().z > 1.5) {
                const BoundingBox box = CPolyline(edge.polyline).GetBoundingBox();
                const Point middle = (box.GetMin() + box.GetMax()) * 0.5;
                DrillHole hole;
                hole.mouth = Point(middle.x, middle.y, 3.0);
                hole.far = Point(middle.x, middle.y, 0.0);
                hole.diameter = box.GetMax().x - box.GetMin().x;
                hole.through = true;
                drilling->AddLocation(middle.x, middle.y, 0.0, hole);
            }
        const std::size_t holes = drilling->GetLocations().size();
        doc->GetJob()->AddMachineOp(drilling);
        run.object.reset();
        const std::wstring path = ToWide(argv[3]);
        ResetPeak();
        const double held = StatusMegabytes("VmRSS");
        const auto saveStart = Clock::now();
        std::wstring why;
        if (!SaveJobFile(*doc, path, why))
            return Fail("cannot save " + std::string(argv[3]) + ": " + ToUtf8(why));
        const double saveSeconds = Seconds(saveStart);
        const double savePeak = StatusMegabytes("VmHWM") - held;
        doc.reset();
        model.reset();
        contour.reset();
        ResetPeak();
        const double before = StatusMegabytes("VmRSS");
        auto reopened = std::make_shared<CBrenvikDoc>();
        JobFileReport report;
        const auto loadStart = Clock::now();
        if (!LoadJobFile(*reopened, path, report))
            return Fail("cannot open the saved job again: " + ToUtf8(report.error));
        std::printf(" holes %zu picked_points %zu held_mb %.0f save_s %.3f save_peak_mb %.0f load_s %.3f load_peak_mb %.0f file_mb %.1f",
                    holes, picked, held, saveSeconds, savePeak, Seconds(loadStart), StatusMegabytes("VmHWM") - before,
                    std::filesystem::file_size(argv[3]) / 1048576.0);
    }
    std::printf("\n");
    return 0;
}
