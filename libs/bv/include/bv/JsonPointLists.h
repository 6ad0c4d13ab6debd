#pragma once
// Point lists (polylines) read straight from a text as it is parsed, sparing
// the tree the seven values a point that the list binding would read them
// from: a model's edges and the paths operations pick on them run to millions
// of points.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bv/Point.h"

class json_array_reader;
class json_value;
struct json_deferred;

class json_point_lists {
public:
    // The member paths of the lists (as json_array_reader takes them).
    explicit json_point_lists(const std::vector<std::vector<std::string>>& paths);
    ~json_point_lists();
    json_point_lists(const json_point_lists&) = delete;
    json_point_lists& operator=(const json_point_lists&) = delete;

    // One reader a path, for the parse; they live as long as this.
    std::vector<json_array_reader*> Readers();

    // The points read for the array that stands at `standIn`, moved into
    // `points`; false (points untouched) when none were read for it.
    bool Take(const json_value& standIn, std::vector<Pointf>& points);

    // While a scope lives, the point-list bindings on its thread take the
    // lists read for the stand-ins they are given from these lists.
    class Scope {
    public:
        explicit Scope(json_point_lists& lists);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        json_point_lists* previous_;
    };

private:
    class PathReader;
    friend class PathReader;
    friend bool TakeJsonPointList(const json_value& value, std::vector<Pointf>& points);

    std::vector<std::unique_ptr<PathReader>> readers_;
    std::vector<std::vector<Pointf>> read_;
    std::unordered_map<const json_value*, std::size_t> placed_;
};

// The points read straight from the text for `value` by the lists of the
// current scope, if any: the point-list bindings look here first.
bool TakeJsonPointList(const json_value& value, std::vector<Pointf>& points);

// The other way: while a deferral lives, the point lists its thread binds
// through DeferJsonPointList are left out of the tree being written. The
// member becomes an empty Array standing in for the list, and the list's text
// is written from a copy of its points (12 bytes a point, where the tree takes
// seven values, some 400 bytes, a point) when the tree is written with the
// deferral's json_deferred. A save of millions of edge and picked points then
// holds them once more, not as a tree.
class json_point_list_deferral {
public:
    explicit json_point_list_deferral(json_deferred& deferred);
    ~json_point_list_deferral();
    json_point_list_deferral(const json_point_list_deferral&) = delete;
    json_point_list_deferral& operator=(const json_point_list_deferral&) = delete;

    std::size_t Lists() const { return lists_; }
    std::size_t Points() const { return points_; }
    // Whether every list deferred has been written since: one that was not
    // stood in a tree that was copied, not moved, and its text is missing.
    bool AllWritten() const { return written_ == lists_; }

private:
    friend bool DeferJsonPointList(json_value& value, const std::vector<Pointf>& points);
    json_deferred& deferred_;
    json_point_list_deferral* previous_;
    std::size_t lists_ = 0;
    std::size_t points_ = 0;
    std::size_t written_ = 0;
};

// With a deferral living on this thread: `value`, a member of an object (whose
// address stays while the object is moved whole), becomes the stand-in of
// `points`, and true. Without one, false and nothing done.
bool DeferJsonPointList(json_value& value, const std::vector<Pointf>& points);
