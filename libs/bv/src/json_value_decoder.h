#pragma once
// The decoder table that builds json_value trees, with the state it builds them
// in; the table is valid while this object lives.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "bv/json_decoder.h"

class json_array_reader;
class json_value;
struct JsonValueBuilder;

class JsonValueDecoder {
public:
    JsonValueDecoder();
    ~JsonValueDecoder();
    JsonValueDecoder(const JsonValueDecoder&) = delete;
    JsonValueDecoder& operator=(const JsonValueDecoder&) = delete;

    JSONObjectDecoder table;

    // Leaves the arrays at each reader's path to it.
    void SetArrayReaders(const std::vector<json_array_reader*>& readers);
    // Fails the parse past this many values in the tree (keys included).
    void SetValueBudget(std::size_t budget);
    bool OverBudget() const;
    // Polled every few thousand values and after a reader gave up; false ends the parse.
    void SetProceed(std::function<bool(std::size_t)> proceed);
    bool Stopped() const;

    // The decoder's root (not null) made a complete value, still owned here:
    // the caller swaps its contents out.
    json_value& Finish(void* root);

private:
    std::unique_ptr<JsonValueBuilder> builder_;
};
