#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "bv/PolygonObject.h"
#include "bv/sha256.h"

namespace {

std::atomic<double> edgeAngle{20.0};
std::atomic<bool> showEdges{true};
std::atomic<int> edgeTriangleLimit{1500000};

// A counter and the clock alone repeat across threads and across runs started
// in the same second; an atomic counter and a per-run random salt do not.
const std::string& RunSalt()
{
    static const std::string salt = [] {
        std::random_device device;
        std::string text;
        for (int k = 0; k < 4; ++k)
            text += fmt::format("{:08x}", static_cast<std::uint32_t>(device()));
        return text;
    }();
    return salt;
}

std::atomic<std::int32_t> edgeCount{0};

} // namespace

double GetEdgeAngle() { return edgeAngle.load(); }
void SetEdgeAngle(double degrees) { edgeAngle.store(degrees); }
bool GetShowEdges() { return showEdges.load(); }
void SetShowEdges(bool show) { showEdges.store(show); }
int GetEdgeTriangleLimit() { return edgeTriangleLimit.load(); }
void SetEdgeTriangleLimit(int limit) { edgeTriangleLimit.store(limit); }

std::string MakeEdgeUUID()
{
    const std::int32_t count = edgeCount.fetch_add(1) + 1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return bv::Sha256Hex(fmt::format("PGEDGE-{}{}{}", count, static_cast<std::int32_t>(seconds), RunSalt()));
}

PolygonEdge::PolygonEdge() : uuid(MakeEdgeUUID()) {}

PolygonEdge::PolygonEdge(const CPolylinef& line) : polyline(line), uuid(MakeEdgeUUID()) {}
