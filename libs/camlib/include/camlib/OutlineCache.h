#pragma once
// The outlines a polygon target traced, kept with the parts they were traced
// from. Tracing a large model's outline is a raster pass over every triangle,
// and every calculation asks for it again on a fresh copy of the same model in
// the same setup frame. An entry answers only for parts whose corners and
// triangles are exactly the ones it was traced from, so a changed model or a
// moved frame never gets an outline that is not its own.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bv/Polyline2d.h"

class bvIndexedPolygonObject;

class outline_cache {
public:
    using Parts = std::vector<std::shared_ptr<bvIndexedPolygonObject>>;

    // The loops traced from exactly these parts, if kept.
    std::optional<std::vector<CPolyline2d>> Find(const Parts& parts) const;
    // Keeps copies of the parts with their loops; the oldest entry goes once
    // more are kept than a job has setups.
    void Store(const Parts& parts, const std::vector<CPolyline2d>& loops);
    std::size_t GetEntryCount() const;

private:
    struct Entry {
        Parts parts;
        std::vector<CPolyline2d> loops;
    };
    static constexpr std::size_t kMaxEntries = 2;

    mutable std::mutex lock_;
    std::deque<Entry> entries_;
};
