#include <algorithm>
#include <cmath>

#include "brenvik/ReliefTriangulation.h"

float PixelCentreAtOrAbove(float v) { return std::ceil(v - 0.5f) + 0.5f; }

float PixelCentreBelow(float v) { return std::ceil(v - 0.5f) - 0.5f; }

void RasterizeSpan(int width, int height, int row, float xl, float zl, float xr, float zr, ReliefZBuffer& buffer,
                   float image_pixel::*member, std::vector<ReliefCellSpan>* written)
{
    if (row < 0 || row >= height)
        return;
    const float firstCentre = std::max(PixelCentreAtOrAbove(xl), 0.5f);
    const float lastCentre = std::min(PixelCentreBelow(xr), static_cast<float>(width) - 0.5f);
    if (firstCentre > lastCentre)
        return;
    const int first = static_cast<int>(firstCentre - 0.5f);
    const int last = static_cast<int>(lastCentre - 0.5f);
    const double slope = (static_cast<double>(zr) - zl) / (static_cast<double>(xr) - xl);
    image_pixel* cells = buffer.Row(row);
    for (int i = first; i <= last; ++i)
        cells[i].*member = static_cast<float>(zl + slope * ((i + 0.5) - xl));
    if (written)
        written->push_back({row, first, last});
}

namespace {

// x and z of the edge from `top` to `bottom` at the row centre c. Both triangles
// that share an edge see it with the same top, so they get the same x.
struct EdgeAt {
    float x;
    float z;
};

EdgeAt Along(const Point& top, const Point& bottom, double c)
{
    const double t = (c - top.y) / (bottom.y - top.y);
    return {static_cast<float>(top.x + (bottom.x - top.x) * t), static_cast<float>(top.z + (bottom.z - top.z) * t)};
}

double Slope(const Point& top, const Point& bottom) { return (bottom.x - top.x) / (bottom.y - top.y); }

// Rows with centres in [from, to) between the long edge and a short one.
void DrawPart(const Point& longTop, const Point& longBottom, const Point& top, const Point& bottom, bool shortIsLeft,
              float from, float to, ReliefZBuffer& buffer, float image_pixel::*member,
              std::vector<ReliefCellSpan>* written)
{
    const int width = buffer.GetWidth(), height = buffer.GetHeight();
    float c = std::max(PixelCentreAtOrAbove(from), 0.5f);
    const float end = std::min(to, static_cast<float>(height));
    for (; c < end; c += 1.0f) {
        const EdgeAt a = Along(longTop, longBottom, c);
        const EdgeAt b = Along(top, bottom, c);
        const EdgeAt& left = shortIsLeft ? b : a;
        const EdgeAt& right = shortIsLeft ? a : b;
        RasterizeSpan(width, height, static_cast<int>(c - 0.5f), left.x, left.z, right.x, right.z, buffer, member,
                      written);
    }
}

} // namespace

void RasterizeTriangle(const Point& a, const Point& b, const Point& c, ReliefZBuffer& buffer,
                       float image_pixel::*member, std::vector<ReliefCellSpan>* written)
{
    const Point* v[3] = {&a, &b, &c};
    std::sort(v, v + 3, [](const Point* p, const Point* q) { return p->y < q->y; });
    const Point &A = *v[0], &B = *v[1], &C = *v[2];
    if (!(A.y < C.y))
        return;
    const double longSlope = Slope(A, C);
    // Upper part: the short edge A-B starts where the long edge does, so the
    // smaller slope lies to the left.
    if (A.y < B.y)
        DrawPart(A, C, A, B, Slope(A, B) < longSlope, static_cast<float>(A.y), static_cast<float>(B.y), buffer,
                 member, written);
    // Lower part: B-C ends where the long edge ends, so the larger slope lies
    // to the left.
    if (B.y < C.y)
        DrawPart(A, C, B, C, Slope(B, C) > longSlope, static_cast<float>(B.y), static_cast<float>(C.y), buffer,
                 member, written);
}
