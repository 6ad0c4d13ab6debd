// A job file's model as JSON at the size of real parts: a terrain of N
// triangles, each three {"x","y","z"} points and a normal with six decimals,
// written in the pretty form. Prints for each size the seconds to parse it,
// the bytes the parsed value holds (from the allocator), the seconds to write
// it back pretty and compact, and the seconds and bytes to bind it into a
// polygon object, all in processor seconds. With RapidJSON's headers present, its DOM is measured on the
// same text as a reference.
//
// bench_json_job [TRIANGLES...]   (default 100000 1000000)

#include <malloc.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bv/JsonArchiveList.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/json.h"

#if __has_include(<rapidjson/document.h>)
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#define BENCH_HAVE_RAPIDJSON 1
#endif

namespace {

// Processor time of this (single-threaded) program: on a shared machine it
// varies far less than the time on the wall clock.
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

std::vector<CFace2> Terrain(long triangles)
{
    const long side = std::max(1L, static_cast<long>(std::sqrt(triangles / 2.0)));
    std::vector<CFace2> faces;
    faces.reserve(static_cast<std::size_t>(triangles));
    auto at = [](long i, long j) {
        const double x = 0.37 * i, y = 0.41 * j;
        return Point(x, y, 3.0 * std::sin(0.05 * x) * std::cos(0.07 * y));
    };
    for (long k = 0; static_cast<long>(faces.size()) < triangles; ++k) {
        const long i = k % side, j = k / side;
        const Point a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
        for (const auto& [p, q, r] : {std::array<Point, 3>{a, b, c}, std::array<Point, 3>{a, c, d}}) {
            Point n = (q - p).Cross(r - p);
            n.Normalize();
            faces.emplace_back(p, q, r, n);
            if (static_cast<long>(faces.size()) == triangles)
                break;
        }
    }
    return faces;
}

std::string JobText(long triangles)
{
    bvPolygonObject object(kPolygonPart, Terrain(triangles));
    json_value doc;
    JsonArchive(doc["model"], 0, object);
    std::string text;
    doc.WritePretty(text);
    return text;
}

void Measure(long triangles)
{
    const std::string text = JobText(triangles);
    const double mb = text.size() / 1e6;
    std::printf("triangles %ld text_mb %.1f\n", triangles, mb);

    // The machine may be shared: the best of three parses.
    const std::size_t before = HeapInUse();
    auto* doc = new json_value();
    double t0 = Now();
    if (!doc->Parse(text)) {
        std::printf("  parse failed\n");
        return;
    }
    double parse = Now() - t0;
    const std::size_t held = HeapInUse() - before;
    for (int again = 0; again < 2; ++again) {
        json_value other;
        t0 = Now();
        other.Parse(text);
        parse = std::min(parse, Now() - t0);
    }

    std::string out;
    out.reserve(text.size());
    t0 = Now();
    doc->WritePretty(out);
    const double pretty = Now() - t0;
    const bool same = out == text;
    out.clear();
    t0 = Now();
    doc->Write(out);
    const double compact = Now() - t0;
    const std::size_t compactSize = out.size();
    std::string().swap(out);

    const std::size_t beforeBind = HeapInUse();
    t0 = Now();
    bvPolygonObject object;
    const bool bound = JsonArchive((*doc)["model"], kJsonArchiveRead, object);
    const double bind = Now() - t0;
    const std::size_t boundBytes = HeapInUse() - beforeBind;
    std::printf("  json_value parse_s %.3f held_mb %.1f bytes_per_triangle %.0f pretty_s %.3f (%.0f MB/s%s) "
                "compact_s %.3f (%.0f MB/s)\n",
                parse, held / 1e6, double(held) / triangles, pretty, mb / pretty, same ? ", same text" : ", TEXT DIFFERS",
                compact, compactSize / 1e6 / compact);
    std::printf("  bind_s %.3f%s model_mb %.1f parse_and_bind_s %.3f\n", bind, bound ? "" : " (FAILED)",
                boundBytes / 1e6, parse + bind);
    delete doc;

#ifdef BENCH_HAVE_RAPIDJSON
    const std::size_t rbefore = HeapInUse();
    auto* rdoc = new rapidjson::Document();
    t0 = Now();
    rdoc->Parse(text.c_str(), text.size());
    double rparse = Now() - t0;
    const std::size_t rheld = HeapInUse() - rbefore;
    for (int again = 0; again < 2; ++again) {
        rapidjson::Document other;
        t0 = Now();
        other.Parse(text.c_str(), text.size());
        rparse = std::min(rparse, Now() - t0);
    }
    rapidjson::StringBuffer buffer;
    t0 = Now();
    {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        rdoc->Accept(writer);
    }
    const double rpretty = Now() - t0;
    const double rmb = buffer.GetSize() / 1e6;
    rapidjson::StringBuffer compactBuffer;
    t0 = Now();
    {
        rapidjson::Writer<rapidjson::StringBuffer> writer(compactBuffer);
        rdoc->Accept(writer);
    }
    const double rcompact = Now() - t0;
    std::printf("  rapidjson  parse_s %.3f held_mb %.1f bytes_per_triangle %.0f pretty_s %.3f (%.0f MB/s) "
                "compact_s %.3f (%.0f MB/s)%s\n",
                rparse, rheld / 1e6, double(rheld) / triangles, rpretty, rmb / rpretty, rcompact,
                compactBuffer.GetSize() / 1e6 / rcompact, rdoc->HasParseError() ? " PARSE ERROR" : "");
    std::printf("  ratio parse %.2f memory %.2f\n", parse / rparse, double(held) / rheld);
    delete rdoc;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    SetEdgeTriangleLimit(0);  // the edge rebuild after a read is not the binding measured here
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};
    for (long n : sizes)
        if (n > 0)
            Measure(n);
    return 0;
}
