#pragma once
// Read helpers shared by the binding files.

#include "bv/JsonArchive.h"

class json_value;

namespace bv::json_archive_detail {

// The float read of the bindings: the value as a number (with conversion), narrowed;
// throws json_archive_error "Cannot Read Double" when it is not one, or when it is not
// finite or overflows a float.
float ReadFloat(const json_value& value, float current);

}  // namespace bv::json_archive_detail
