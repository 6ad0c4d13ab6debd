// The older binary tool file from outside: any bytes give a library (the
// fallback ball at worst), and every tool it accepted survives the library's
// own save and load.

#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolLibrary.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One folder per process, made once: runs in parallel never share files.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("brenvik_fuzz_tools_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::wstring binary = ToWide((dir / "tools_v6.txt").string());
    const std::wstring json = ToWide((dir / "tools.json").string());
    std::filesystem::remove(dir / "tools.json");
    if (!WriteStringToFile(binary, std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();
    CToolLibrary library;
    library.LoadJSON(json);
    library.Load(binary);
    if (!library.Save())
        std::abort();
    CToolLibrary again;
    if (!again.LoadJSON(json) || again.GetCount() != library.GetCount())
        std::abort();
    for (int i = 0; i < library.GetCount(); ++i)
        if (!again.GetTool(i)->IsSame(*library.GetTool(i)))
            std::abort();
    return 0;
}
