// make_wavy_job JOB.bvf MODEL.stl [COLUMNS ROWS]
//
// Writes the inputs of the large-model run of bench_job: a wavy height field
// as a binary STL (millimetres), COLUMNS x ROWS vertices 0.2 mm apart, two
// triangles a cell (the default 711 x 707 gives 1,002,520 triangles), and a
// job with roughing then parallel finishing whose own model is a coarse copy
// of the same surface, so that the job loads at once and the STL replaces it:
//   bench_job [--threads N] JOB.bvf POST.con OUT.nc MODEL.stl

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/str.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpRough.h"

namespace {

constexpr double kSpacing = 0.2;

double Height(double x, double y)
{
    return 12.0 + 4.0 * std::sin(x / 9.0) * std::cos(y / 13.0) + 1.5 * std::sin((x + 2.0 * y) / 4.0) +
           0.4 * std::cos(x * y / 150.0);
}

// The surface over columns x rows vertices, `step` grid spacings apart.
std::vector<CFace2> Surface(int columns, int rows, double step)
{
    auto at = [&](int i, int j) {
        const double x = i * step, y = j * step;
        return Point(x, y, Height(x, y));
    };
    std::vector<CFace2> faces;
    faces.reserve(2 * static_cast<std::size_t>(columns - 1) * static_cast<std::size_t>(rows - 1));
    auto add = [&](const Point& a, const Point& b, const Point& c) {
        Point n = (b - a).Cross(c - a);
        n.Normalize();
        faces.emplace_back(a, b, c, n);
    };
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return faces;
}

bool WriteStl(const std::string& path, const std::vector<CFace2>& faces)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    std::snprintf(header, sizeof header, "wavy height field");
    out.write(header, sizeof header);
    const std::uint32_t count = static_cast<std::uint32_t>(faces.size());
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const CFace2& f : faces) {
        float record[12] = {static_cast<float>(f.normal.x), static_cast<float>(f.normal.y),
                            static_cast<float>(f.normal.z)};
        for (int k = 0; k < 3; ++k) {
            record[3 + 3 * k] = static_cast<float>(f.v[k].x);
            record[4 + 3 * k] = static_cast<float>(f.v[k].y);
            record[5 + 3 * k] = static_cast<float>(f.v[k].z);
        }
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        const std::uint16_t attribute = 0;
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
    return static_cast<bool>(out);
}

std::shared_ptr<CPolygonModel2> Model(std::vector<CFace2> faces)
{
    auto model = std::make_shared<CPolygonModel2>();
    model->AddObject(MakePolygonObject(kPolygonPart, std::move(faces)));
    return model;
}

bool ParseCount(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < 2 || v > 20000)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int columns = 711, rows = 707;
    if ((argc != 3 && argc != 5) || (argc == 5 && (!ParseCount(argv[3], columns) || !ParseCount(argv[4], rows)))) {
        std::fprintf(stderr, "usage: make_wavy_job JOB.bvf MODEL.stl [COLUMNS ROWS] (each 2 to 20000)\n");
        return 2;
    }
    const std::vector<CFace2> faces = Surface(columns, rows, kSpacing);
    if (!WriteStl(argv[2], faces)) {
        std::fprintf(stderr, "make_wavy_job: cannot write %s\n", argv[2]);
        return 1;
    }

    RegisterMachineOps();
    auto doc = std::make_shared<CBrenvikDoc>();
    // The same extent as the full surface, 40 times coarser.
    const int coarse = 40;
    ReplaceGeometry(doc, Model(Surface((columns - 1) / coarse + 2, (rows - 1) / coarse + 2, kSpacing * coarse)));
    FitStockAndZeroUndoable(doc);
    const auto job = doc->GetJob();

    auto rough = std::make_shared<bvOpRough>();
    rough->SetTool(MakeEndMill(1, 0.25, 1.0, 0.25, 2.5, 3));
    rough->SetStepover(Dimension::FromMM(2.5));
    rough->SetStepdown(Dimension::FromMM(3.0));
    rough->SetStockToLeave(Dimension::FromMM(0.3));
    job->AddMachineOp(rough);

    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeBallMill(2, 0.125, 1.0, 0.125, 2.5, 2));
    finish->SetStepover(Dimension::FromMM(0.4));
    job->AddMachineOp(finish);

    if (!SaveJobFile(*doc, ToWide(argv[1]))) {
        std::fprintf(stderr, "make_wavy_job: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("triangles %zu\n", faces.size());
    return 0;
}
