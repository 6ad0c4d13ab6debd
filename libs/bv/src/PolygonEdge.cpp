/*
 * Keeps four settings shared by the whole process in atomics, so threads can read and set them
 * without a mutex, though two settings read one after the other may straddle a change. Both
 * constructors here give the new edge a freshly made uuid, even when the polyline is the same.
 */
#include <atomic>

#include "bv/Identifiers.h"
#include "bv/PolygonObject.h"

namespace {

std::atomic<double> edgeAngle{20.0};
std::atomic<bool> showEdges{true};
std::atomic<int> edgeTriangleLimit{1500000};
std::atomic<std::size_t> mostFacesAsPoints{2000000};

} // namespace

double GetEdgeAngle() { return edgeAngle.load(); }
void SetEdgeAngle(double degrees) { edgeAngle.store(degrees); }
bool GetShowEdges() { return showEdges.load(); }
void SetShowEdges(bool show) { showEdges.store(show); }
int GetEdgeTriangleLimit() { return edgeTriangleLimit.load(); }
void SetEdgeTriangleLimit(int limit) { edgeTriangleLimit.store(limit); }
std::size_t GetMostFacesWrittenAsPoints() { return mostFacesAsPoints.load(); }
void SetMostFacesWrittenAsPoints(std::size_t most) { mostFacesAsPoints.store(most); }

std::string MakeEdgeUUID()
{
    return MakeUUID("PGEDGE");
}

PolygonEdge::PolygonEdge() : uuid(MakeEdgeUUID()) {}

PolygonEdge::PolygonEdge(const CPolylinef& line) : polyline(line), uuid(MakeEdgeUUID()) {}
