// Saved-setup text from outside: any bytes must read without a crash, and every
// stored index must name a vertex read before it.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "brenvik/BsfReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    BsfData bsf;
    ReadBsfStream(bsf, in, "fuzz");
    const auto count = static_cast<int>(bsf.vertices.size());
    auto check = [&](int i) {
        if (i < 0 || i >= count)
            std::abort();
    };
    for (const BsfGroup& g : bsf.groups) {
        for (const IndexedFace& f : g.faces) {
            check(f.i0);
            check(f.i1);
            check(f.i2);
        }
        for (const auto& p : g.polylines)
            for (int i : p)
                check(i);
    }
    return 0;
}
