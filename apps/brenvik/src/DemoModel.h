#pragma once
// The part shown at the first start: a small binary STL kept in the program.

#include <string>
#include <string_view>

#include "bv/json.h"

// The STL file's bytes.
std::string DemoModelStl();
// The text the program keeps it as.
std::string_view DemoModelBase64();
// What "open_stl_file" is given to open it: the bytes, millimetres, as placed.
json_value DemoModelOpenArgs();
