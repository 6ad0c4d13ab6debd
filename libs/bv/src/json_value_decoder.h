#pragma once
// The decoder table that builds json_value trees, with the state it builds them
// in; the table is valid while this object lives.

#include <memory>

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

    // Leaves the arrays at the reader's path to it (null: none).
    void SetArrayReader(json_array_reader* reader);

    // The decoder's root (not null) made a complete value, still owned here:
    // the caller swaps its contents out.
    json_value& Finish(void* root);

private:
    std::unique_ptr<JsonValueBuilder> builder_;
};
