// STEP files from outside: any bytes must import or give an empty model,
// without a crash or a hang. Each input goes through a real file, since the
// reader only opens paths; run with -timeout to bound each input.

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "brenvik/PolygonModel.h"
#include "bv/MemoryNeed.h"
#include "stepimport/StepImport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    char path[] = "/tmp/bv_fuzz_stepXXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        // A small computer: what would take long to mesh is refused by its
        // estimate instead.
        const bv::ScopedComputerMemory computer(std::uint64_t(256) << 20);
        CPolygonModel2 model;
        StepImportOptions options;
        options.maxTriangles = 200'000;
        ReadStep(path, model, options);
    }
    std::remove(path);
    return 0;
}
