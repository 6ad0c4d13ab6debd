// STEP files from outside: any bytes must import or give an empty model,
// without a crash or a hang. Each input goes through a real file, since the
// reader only opens paths; run with -timeout to bound each input.

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "../src/StepImportOcc.h"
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
        // In this process, not in the worker ReadStep starts: the fuzzer sees
        // only what runs here.
        CPolygonModel2 model;
        spdlog::logger log("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
        ImportStepFile(path, 200'000, model, nullptr, log);
    }
    std::remove(path);
    return 0;
}
