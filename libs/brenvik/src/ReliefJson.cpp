// The relief's job-file form and its flat export of points and normals.
#include "brenvik/ReliefModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <spdlog/spdlog.h>

#include "bv/JsonArchive.h"
#include "bv/JsonNumberLists.h"
#include "bv/base64.h"
#include "bv/json.h"

namespace {

// Sizes read from a file are checked before anything is allocated from them:
// both sides positive and the cell count within the relief's cap.
bool SaneSize(int w, int h)
{
    return w > 0 && h > 0 && static_cast<long long>(w) * h <= bvReliefModel::kMaxCells;
}

// Pieces of the text streamed by the deferred writers: a piece of picture is
// a whole number of base64 groups.
constexpr std::size_t kPictureBytesAPiece = 3 * (std::size_t(1) << 16);
constexpr std::size_t kHeightsAPiece = std::size_t(1) << 15;

bool BindImage(json_value& value, int mode, ReliefImage& image, json_deferred* deferred)
{
    int w = image.GetWidth(), h = image.GetHeight();
    bool ok = JsonArchive(value["w"], mode, w);
    ok = JsonArchive(value["h"], mode, h) && ok;
    if (mode != 1 && deferred) {
        // The text of the whole string, in pieces: the picture's bytes are not
        // copied, nor its base64 kept whole.
        json_value& data = value["data"];
        data = json_value::String("");
        deferred->writers[&data] = [&image](json_text_sink& sink, int) {
            const auto* bytes = image.IsOk() ? reinterpret_cast<const char*>(image.GetData()) : nullptr;
            const std::size_t count = image.IsOk() ? image.GetByteCount() : 0;
            sink.text.push_back('"');
            for (std::size_t at = 0; at < count; at += kPictureBytesAPiece) {
                sink.text += bv::Base64Encode(std::string_view(bytes + at, std::min(kPictureBytesAPiece, count - at)));
                if (!sink.Drain())
                    return false;
            }
            sink.text.push_back('"');
            return true;
        };
        return ok;
    }
    if (mode != 1) {
        std::string bytes;
        if (image.IsOk())
            bytes.assign(reinterpret_cast<const char*>(image.GetData()), image.GetByteCount());
        return JsonArchiveBase64(value["data"], mode, bytes) && ok;
    }
    std::string bytes;
    ok = JsonArchiveBase64(value["data"], mode, bytes) && ok;
    if (!ok || !SaneSize(w, h))
        return false;
    const std::size_t needed = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    if (bytes.size() < needed)
        return false;
    image = ReliefImage(w, h, reinterpret_cast<const unsigned char*>(bytes.data()));
    return true;
}

bool BindGrid(json_value& value, int mode, std::shared_ptr<ReliefGrid>& grid, const ReliefImage& picture,
              json_number_lists* heights, json_deferred* deferred)
{
    int w = grid ? grid->GetWidth() : 0, h = grid ? grid->GetHeight() : 0;
    bool ok = JsonArchive(value["w"], mode, w);
    ok = JsonArchive(value["h"], mode, h) && ok;
    json_value& data = value["data"];
    if (mode != 1 && deferred) {
        // The text the array of heights would give, without its tree.
        JsonArchiveArray(data, mode);
        const ReliefGrid* cells = grid.get();
        deferred->writers[&data] = [cells, w, h](json_text_sink& sink, int) {
            sink.text.push_back('[');
            std::size_t written = 0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    if (written++ > 0)
                        sink.text.push_back(',');
                    AppendJsonNumber(sink.text, cells->GetData(i, j));
                    if (written % kHeightsAPiece == 0 && !sink.Drain())
                        return false;
                }
            sink.text.push_back(']');
            return true;
        };
        return ok;
    }
    if (mode != 1) {
        JsonArchiveArray(data, mode);
        data.Reserve(w * h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                data.Append(JsonFloat(grid->GetData(i, j)));
        return ok;
    }
    if (!ok || !SaneSize(w, h))
        return false;
    // The stated size must agree with the data; a short array leaves zeros and
    // says so, rather than passing a partial relief off as the stored one. Zeros
    // are only made at the size of the picture, whose bytes were counted: any
    // other size would be a few bytes of file asking for a grid of any size.
    // Heights read straight from the text were checked there as the tree's
    // are below.
    std::vector<float> taken;
    const bool wasRead = heights && heights->Take(data, taken);
    const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const bool complete = wasRead ? taken.size() >= cells : JsonArchiveArray(data, mode) && data.Size() >= w * h;
    if (!complete && !(picture.IsOk() && picture.GetWidth() == w && picture.GetHeight() == h))
        return false;
    auto read = std::make_shared<ReliefGrid>(w, h, 0.0f);
    if (complete && wasRead) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                read->SetData(i, j, taken[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * w]);
    }
    if (complete && !wasRead) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const json_value& item = data.Item(i + j * w);
                double v = 0.0;
                if (!(item.IsDouble() || item.IsInt() || item.IsLong()) || !item.GetDouble(v, true))
                    throw json_archive_error(L"Cannot Read Double");
                // Like the start and the pitches, a height must be finite, and stay
                // so in the float the grid keeps.
                if (!(std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max())) {
                    spdlog::warn("Relief refused: the height at ({}, {}) is {}, not a finite "
                                 "single-precision number", i, j, v);
                    return false;
                }
                read->SetData(i, j, static_cast<float>(v));
            }
    }
    grid = std::move(read);
    return complete;
}

// Every position is divided by the pitches, so only a positive finite one is taken.
bool BindPitch(json_value& value, int mode, double& pitch)
{
    double read = pitch;
    if (!JsonArchive(value, mode, read))
        return false;
    if (mode == 1 && !(std::isfinite(read) && read > 0))
        return false;
    pitch = read;
    return true;
}

bool BindStart(json_value& value, int mode, Point& start)
{
    Point read = start;
    if (!JsonArchive(value, mode, read))
        return false;
    if (mode == 1 && !(std::isfinite(read.x) && std::isfinite(read.y) && std::isfinite(read.z)))
        return false;
    start = read;
    return true;
}

} // namespace

bool JsonArchive(json_value& value, int mode, bvReliefModel& relief, json_number_lists* heights,
                 json_deferred* deferred)
{
    if (mode == 1 && !value.IsObject())
        return false;
    if (mode == 1)
        deferred = nullptr;
    bool ok = BindImage(value["image"], mode, relief.image, deferred);
    ok = BindGrid(value["relief"], mode, relief.grid, relief.image, heights, deferred) && ok;
    ok = BindStart(value["startPoint"], mode, relief.start) && ok;
    ok = BindPitch(value["dx"], mode, relief.dx) && ok;
    ok = BindPitch(value["dy"], mode, relief.dy) && ok;
    if (mode == 1) {
        Point min, max;
        relief.CalcExtents(min, max);
        relief.Changed();
    }
    return ok;
}

json_value bvReliefModel::ToJSON(double scale)
{
    json_value out = json_value::Object();
    out["type"] = json_value::String("relief");
    out["model"] = json_value::Array();
    out["edges"] = json_value::Array();
    out["check_surfaces"] = json_value::Array();
    const int w = GetWidth(), h = GetHeight();
    out["width"] = json_value::Int(w);
    out["height"] = json_value::Int(h);
    json_value& points = out["points"];
    points.SetArray();
    points.Reserve(w * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            points.Append(ToJson(GetPoint(i, j) * scale));
    json_value& normals = out["normals"];
    normals.SetArray();
    for (int j = 0; j + 1 < h; ++j)
        for (int i = 0; i < w; ++i) {
            Point n(0, 0, 1);
            if (i + 1 < w) {
                CalcNormal(i, j, n);
                // Positive pitches give every such normal a positive z.
                n.Normalize();
            }
            normals.Append(ToJson(n));
        }
    return out;
}
