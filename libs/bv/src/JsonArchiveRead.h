#pragma once
// Read helpers shared by the binding files.

class json_value;

namespace bv::json_archive_detail {

// True for a finite value that stays finite once narrowed to float.
bool FitsFloat(double value);

// The float read of the bindings: the value as a number (with conversion), narrowed;
// throws json_archive_error "Cannot Read Double" when it is not one, or when it is not
// finite or overflows a float.
float ReadFloat(const json_value& value, float current);

}  // namespace bv::json_archive_detail
