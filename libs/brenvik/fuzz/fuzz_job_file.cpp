// Job files from outside: any bytes must load or be refused cleanly, and a
// document that loaded must save and load again.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/JobFile.h"
#include "bv/json.h"
#include "camlib/MachineOpRegistry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterMachineOps();
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A small cap keeps each run quick; the cap's own check is tested by it.
    // Texts past a few pages are inflated a second time once they have passed
    // the scan, so that both ways are run.
    constexpr std::size_t kMaxText = std::size_t(4) << 20;
    constexpr std::size_t kKeptWhileScanning = std::size_t(16) << 10;
    auto doc = std::make_shared<CBrenvikDoc>();
    JobFileReport report;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!LoadJobFromBytes(*doc, bytes, report, kMaxText, kKeptWhileScanning))
        return 0;
    json_value saved;
    if (!JsonArchive(saved, 0, *doc))
        std::abort();
    std::string text;
    saved.WritePretty(text);
    auto again = std::make_shared<CBrenvikDoc>();
    if (!LoadJobFromBytes(*again, text, report, std::size_t(64) << 20))
        std::abort();
    return 0;
}
