#pragma once
// Arrays a parse leaves to a reader of their own instead of building their
// trees: a file's bulk (millions of small values) read straight into the
// structures that keep it.

#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Polled every few thousand items of a list with the items read since the
    // last poll; once it gives false, Read gives up (null) and the parse ends
    // (json_parse_limits::stopped).
    void SetProceed(std::function<bool(std::size_t items)> proceed) { proceed_ = std::move(proceed); }
    // The number of items of each list this reader will take, in the order of
    // the text, when a scan has counted them: a list is then read into room
    // made for it at once, not grown by doubling (which holds three times a
    // list's final size while it moves). Only a hint.
    void ExpectSizes(std::vector<std::size_t> sizes) { expected_ = std::move(sizes); }

protected:
    bool Proceed(std::size_t items) const { return !proceed_ || proceed_(items); }
    // The expected items of the next list read, 0 when not known.
    std::size_t ExpectedSize(std::size_t listsRead) const
    {
        return listsRead < expected_.size() ? expected_[listsRead] : 0;
    }

private:
    std::vector<std::string> path_;
    std::function<bool(std::size_t)> proceed_;
    std::vector<std::size_t> expected_;
};

// json_value::Parse with the arrays at the reader's path left to the reader.
// On failure `out` is left as it was.
bool ParseJson(const std::string& utf8, json_value& out, json_array_reader& reader);

// What a parse may build: the arrays at the readers' paths are left to them,
// and the tree takes at most `maxValues` values (keys and the stand-ins of the
// arrays read included); past them the parse fails with `overMaxValues` set.
// `proceed`, when given, is polled every few thousand values with the values
// (or the readers' items) made since the last poll, and handed to the
// readers; once it gives false the parse fails with `stopped` set (a cancel:
// a parse of gigabytes answers it at once). A text that is not JSON leaves
// in `stoppedAt` the offset of the first byte the reader could not take.
struct json_parse_limits {
    std::vector<json_array_reader*> readers;
    std::size_t maxValues = SIZE_MAX;
    bool overMaxValues = false;
    std::function<bool(std::size_t items)> proceed;
    bool stopped = false;
    std::size_t stoppedAt = SIZE_MAX;
};
bool ParseJson(const std::string& utf8, json_value& out, json_parse_limits& limits);
