// bench_stl_read [FACETS] [cancel]
//
// Prints the time (and peak memory) of reading generated STL data:
//  - a binary STL of FACETS facets (default 1,000,000) read from a file and welded;
//  - a binary STL of 9,999,999 facets, the largest count the importer accepts;
//  - an ASCII STL of FACETS facets, read with the reader's hand lexer and
//    tokenized with the regular-expression pattern table for comparison.
// With "cancel": instead, how long a binary STL of FACETS facets (and an
// ASCII one of a fifth as many) takes to stop after a Cancel at points of its
// read and its weld, beside how long the whole import takes uncancelled.
// One core; the files go to the temporary folder and are removed afterwards.

#include <atomic>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "../peak_memory.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/ReaderPatterns.h"
#include "bv/StlReader.h"
#include "bv/progress.h"
#include "bv/str.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A grid of quads (two facets each) over a wavy surface, so welding finds shared corners.
void WriteBinaryStl(const std::string& path, std::uint32_t facets)
{
    std::ofstream out(path, std::ios::binary);
    char header[84] = "bench grid";
    std::memcpy(header + 80, &facets, 4);
    out.write(header, 84);
    const auto side = static_cast<std::uint32_t>(std::sqrt(facets / 2.0)) + 1;
    std::vector<char> record(50, 0);
    std::uint32_t written = 0;
    const auto z = [](std::uint32_t i, std::uint32_t j) { return float(std::sin(i * 0.01) * std::cos(j * 0.01)); };
    for (std::uint32_t i = 0; written < facets; ++i)
        for (std::uint32_t j = 0; j < side && written < facets; ++j)
            for (int half = 0; half < 2 && written < facets; ++half, ++written) {
                const float x0 = float(i), x1 = float(i + 1), y0 = float(j), y1 = float(j + 1);
                float corners[3][3];
                if (half == 0) {
                    const float c[3][3] = {{x0, y0, z(i, j)}, {x1, y0, z(i + 1, j)}, {x1, y1, z(i + 1, j + 1)}};
                    std::memcpy(corners, c, sizeof corners);
                } else {
                    const float c[3][3] = {{x0, y0, z(i, j)}, {x1, y1, z(i + 1, j + 1)}, {x0, y1, z(i, j + 1)}};
                    std::memcpy(corners, c, sizeof corners);
                }
                std::memset(record.data(), 0, 12);
                std::memcpy(record.data() + 12, corners, 36);
                out.write(record.data(), 50);
            }
}

std::string MakeAsciiStl(std::uint32_t facets)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> c(-100.0, 100.0);
    std::string text = "solid bench\n";
    for (std::uint32_t k = 0; k < facets; ++k) {
        text += fmt::format("  facet normal {:e} {:e} {:e}\n    outer loop\n", c(random) / 100, c(random) / 100,
                            c(random) / 100);
        for (int v = 0; v < 3; ++v)
            text += fmt::format("      vertex {:.6f} {:.6f} {:.6f}\n", c(random), c(random), c(random));
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid bench\n";
}

// The pattern table at every token, the longest match taken: what a reader
// built on the regular expressions spends on lexing alone.
std::size_t TokenizeWithPatterns(const std::string& text)
{
    const auto& patterns = bv::AsciiStlPatterns();
    const char* pos = text.data();
    const char* const end = pos + text.size();
    std::size_t tokens = 0;
    while (pos < end) {
        if (std::isspace(static_cast<unsigned char>(*pos))) {
            ++pos;
            continue;
        }
        std::size_t longest = 0;
        for (const auto& pattern : patterns)
            longest = std::max(longest, bv::MatchAsciiStlPattern(pattern, pos, end));
        pos += longest > 0 ? longest : 1;
        ++tokens;
    }
    return tokens;
}

void BinaryCase(std::uint32_t facets, bool weld)
{
    const std::string path = (std::filesystem::temp_directory_path() / fmt::format("bench_{}.stl", facets)).string();
    WriteBinaryStl(path, facets);
    std::vector<CFace2> faces;
    auto start = std::chrono::steady_clock::now();
    const StlReadResult result = ReadBinaryStl(ToWide(path), faces, kStlMaxFaces);
    const double read = Seconds(start);
    fmt::print("binary {:>9} facets: read {:.3f} s ({} kept{})", facets, read, faces.size(),
               result.ok ? "" : ", " + result.message);
    if (weld) {
        start = std::chrono::steady_clock::now();
        const auto object = WeldTriangles(0, std::move(faces));
        fmt::print(", welded {:.3f} s, read and welded {:.3f} s", Seconds(start), read + Seconds(start));
    }
    fmt::print(", peak {:.0f} MB\n", PeakMegabytes());
    std::filesystem::remove(path);
}

// Runs the work with a progress cancelled once its fraction passes `at`;
// prints the seconds from that Cancel until the work has stopped.
// With `afterSeconds`, the Cancel comes that long after the start instead,
// for phases whose fraction stands still (the weld's edge finder).
void TimeCancel(const char* what, double at, const std::function<void(bv::progress*)>& work,
                double afterSeconds = -1)
{
    const auto progress = bv::progress::Create();
    std::atomic<bool> ended{false};
    std::chrono::steady_clock::time_point pressed;
    const auto start = std::chrono::steady_clock::now();
    std::thread canceller([&] {
        while (!ended && (afterSeconds < 0 ? progress->GetFraction() <= at : Seconds(start) < afterSeconds))
            std::this_thread::yield();
        pressed = std::chrono::steady_clock::now();
        progress->Cancel();
    });
    bool stopped = false;
    try {
        work(progress.get());
    } catch (const bv::progress_exception&) {
        stopped = true;
    }
    const auto end = std::chrono::steady_clock::now();
    ended = true;
    canceller.join();
    fmt::print("  {} cancelled at {:.0f}%{}: {}, {:.1f} ms after the Cancel\n", what, at * 100,
               afterSeconds < 0 ? " of its fraction" : " of its time",
               stopped ? "stopped" : "ran to its end", std::chrono::duration<double, std::milli>(end - pressed).count());
}

void CancelCases(std::uint32_t facets)
{
    const std::string path = (std::filesystem::temp_directory_path() / fmt::format("bench_{}.stl", facets)).string();
    WriteBinaryStl(path, facets);
    std::vector<CFace2> faces;
    auto start = std::chrono::steady_clock::now();
    ReadBinaryStl(ToWide(path), faces, kStlMaxFaces);
    const double read = Seconds(start);
    start = std::chrono::steady_clock::now();
    WeldTriangles(0, faces);
    const double weld = Seconds(start);
    fmt::print("binary {} facets uncancelled: read {:.3f} s, welded {:.3f} s\n", facets, read, weld);
    for (const double at : {0.1, 0.5, 0.9})
        TimeCancel("binary read", at, [&](bv::progress* p) {
            std::vector<CFace2> list;
            ReadBinaryStl(ToWide(path), list, kStlMaxFaces, p);
        });
    for (const double at : {0.1, 0.5, 0.9})
        TimeCancel("weld", at, [&](bv::progress* p) { WeldTriangles(0, faces, p); });
    // Late in its time the weld finds the edges (on meshes under the edge limit).
    for (const double at : {0.5, 0.6, 0.7})
        TimeCancel("weld", at, [&](bv::progress* p) { WeldTriangles(0, faces, p); }, at * weld);
    std::filesystem::remove(path);
    faces = {};

    const std::uint32_t asciiFacets = facets / 5;
    const std::string asciiPath =
        (std::filesystem::temp_directory_path() / fmt::format("bench_{}_ascii.stl", asciiFacets)).string();
    std::ofstream(asciiPath, std::ios::binary) << MakeAsciiStl(asciiFacets);
    std::wstring error;
    start = std::chrono::steady_clock::now();
    ReadAsciiStl(ToWide(asciiPath), faces, error);
    fmt::print("ascii {} facets uncancelled: read {:.3f} s\n", asciiFacets, Seconds(start));
    for (const double at : {0.1, 0.5, 0.9})
        TimeCancel("ascii read", at, [&](bv::progress* p) {
            std::vector<CFace2> list;
            ReadAsciiStl(ToWide(asciiPath), list, error, p);
        });
    std::filesystem::remove(asciiPath);
    fmt::print("peak {:.0f} MB\n", PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv)
{
    const auto facets = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000);
    if (argc > 2 && std::string(argv[2]) == "cancel") {
        CancelCases(facets);
        return 0;
    }
    bv::CompileReaderPatterns();
    BinaryCase(facets, true);

    const std::string text = MakeAsciiStl(facets);
    std::vector<CFace2> faces;
    std::wstring error;
    auto start = std::chrono::steady_clock::now();
    ReadAsciiStlFromMemory(text, faces, error);
    const double hand = Seconds(start);
    start = std::chrono::steady_clock::now();
    const std::size_t tokens = TokenizeWithPatterns(text);
    const double table = Seconds(start);
    fmt::print("ascii  {:>9} facets ({:.0f} MB): hand lexer and reader {:.3f} s, pattern table tokens only {:.3f} s "
               "({} tokens)\n",
               facets, text.size() / 1048576.0, hand, table, tokens);

    BinaryCase(kStlMaxFaces - 1, false);
    return 0;
}
