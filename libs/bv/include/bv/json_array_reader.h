#pragma once
// Arrays a parse leaves to a reader of their own instead of building their
// trees: a file's bulk (millions of small values) read straight into the
// structures that keep it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class json_value;

class json_array_reader {
public:
    explicit json_array_reader(std::vector<std::string> path) : path_(std::move(path)) {}
    virtual ~json_array_reader() = default;

    // The member keys from the root to the arrays this reads; an empty key
    // stands for any item of an array.
    const std::vector<std::string>& Path() const { return path_; }

    // Reads the whole array at `begin` (its '['), up to `end`: returns the
    // position after it, with `id` naming what was read, or null to have it
    // built as usual (anything this reader does not take as it is).
    virtual const char* Read(const char* begin, const char* end, int& id) = 0;

    // The value that stands for the array read as `id` (an empty Array) at its
    // final place in the tree. An array read but then dropped (a repeated key,
    // a failed parse) is never placed.
    virtual void Place(int id, const json_value& standIn) = 0;

private:
    std::vector<std::string> path_;
};

// json_value::Parse with the arrays at the reader's path left to the reader.
// On failure `out` is left as it was.
bool ParseJson(const std::string& utf8, json_value& out, json_array_reader& reader);

// What a parse may build: the arrays at the readers' paths are left to them,
// and the tree takes at most `maxValues` values (keys and the stand-ins of the
// arrays read included); past them the parse fails with `overMaxValues` set.
struct json_parse_limits {
    std::vector<json_array_reader*> readers;
    std::size_t maxValues = SIZE_MAX;
    bool overMaxValues = false;
};
bool ParseJson(const std::string& utf8, json_value& out, json_parse_limits& limits);
