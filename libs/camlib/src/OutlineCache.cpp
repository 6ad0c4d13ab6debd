/*
 * Remembers the loops stored for a list of parts and hands back a copy while the triangles still
 * match, with one mutex guarding the entries.
 */
#include "camlib/OutlineCache.h"

#include "bv/IndexedPolygonObject.h"

namespace {

// Compared position by position: the same parts in another order do not match.
bool SameParts(const outline_cache::Parts& a, const outline_cache::Parts& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i]->HasSameTriangles(*b[i]))
            return false;
    return true;
}

} // namespace

std::optional<std::vector<CPolyline2d>> outline_cache::Find(const Parts& parts) const
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const Entry& entry : entries_)
        if (SameParts(entry.parts, parts))
            return entry.loops;
    return std::nullopt;
}

void outline_cache::Store(const Parts& parts, const std::vector<CPolyline2d>& loops)
{
    // The entry is built before the lock is taken, so cloning keeps no other thread waiting.
    Entry entry;
    entry.parts.reserve(parts.size());
    for (const auto& part : parts)
        entry.parts.push_back(part->Clone());
    entry.loops = loops;
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(entry));
    // Drops the oldest first; a hit in Find does not renew an entry.
    while (entries_.size() > kMaxEntries)
        entries_.pop_front();
}

std::size_t outline_cache::GetEntryCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}
