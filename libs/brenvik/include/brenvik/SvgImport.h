#pragma once
// SVG drawings as polylines in inches: every path of every shape flattened from
// its cubic Bezier segments, closed and open paths in two lists, closed outlines
// that repeat one another kept once. Parsing is nanosvg's, at 72 px per inch.
// Y is turned over about the drawing's height, so Y points up as in the part.

#include <cstddef>
#include <string>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/DXFReader.h"

// Larger files are refused before they are parsed.
constexpr std::size_t kMaxSvgFileBytes = 50u * 1024u * 1024u;

// The most points a drawing's paths may make together once flattened: the
// bound of a DXF drawing's points.
constexpr std::size_t kMaxSvgDrawingPoints = DXFReader::kMaxDrawingPoints;

// Appends to both lists; false (lists untouched) when the file cannot be read,
// is too large or cannot be parsed, or when its paths need more than
// kMaxSvgDrawingPoints points; `refusal`, when given, then says so.
bool ReadSvgFile(const std::string& path, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal = nullptr);
// The same for a document in memory (parsed on a copy of the text).
bool ReadSvgText(const std::string& text, std::vector<CPolyline>& closed, std::vector<CPolyline>& open,
                 std::wstring* refusal = nullptr);

// Appends the flattened segment without its start point; subdivision stops below level 12.
void FlattenCubicBezier(CPolyline& out, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4, float tolerance, int level);
// One path of nanosvg's points (x, y pairs: the first point, then three per segment).
void FlattenPath(CPolyline& out, const float* points, int count, bool closed, float tolerance);
// Keeps a polyline unless an earlier kept one lies within the tolerance of it and
// it lies within the tolerance of that one (both directed XY distances).
void RemoveNearDuplicatePolylines(std::vector<CPolyline>& list, double tolerance);
