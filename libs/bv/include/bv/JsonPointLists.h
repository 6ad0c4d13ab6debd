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
