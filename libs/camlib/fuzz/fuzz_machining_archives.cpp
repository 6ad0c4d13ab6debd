// Binary archives of the machining targets from outside: the first byte picks
// the target, the rest is its archive. Any bytes load or fail without changing
// the target, and a target that loaded saves an archive that loads back equal.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/Exception.h"
#include "bv/archive.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/PolygonGeometry.h"

namespace {

template <class Target>
void RoundTrip(const Target& loaded, Target fresh)
{
    bv::archive_buffer_out out;
    if (!loaded.Save(out))
        std::abort();
    bv::archive_buffer_in in(out.GetBuffer());
    if (!fresh.Load(in))
        std::abort();
    bv::archive_buffer_out again;
    fresh.Save(again);
    if (again.GetBuffer() != out.GetBuffer())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    bv::archive_buffer_in in(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        heightmap_geometry g(3, 2, 1, 1, Point(0, 0, 0));
        try {
            if (!g.Load(in)) {
                if (g.GetOrigin() != Point(0, 0, 0) || g.GetDx() != 1)
                    std::abort();
                return 0;
            }
        } catch (const bv::Exception&) {
            return 0;
        }
        RoundTrip(g, heightmap_geometry(3, 2, 1, 1, Point(0, 0, 0)));
    } else {
        polygon_geometry g;
        if (!g.Load(in)) {
            if (g.GetPartCount() != 0)
                std::abort();
            return 0;
        }
        RoundTrip(g, polygon_geometry());
    }
    return 0;
}
