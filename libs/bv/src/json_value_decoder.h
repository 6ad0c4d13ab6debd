#pragma once
// The decoder table that builds json_value nodes (each value a heap json_value).

#include "bv/json_decoder.h"

void InitJsonValueDecoder(JSONObjectDecoder& table);
