#pragma once
// The part shown at the first start: a small binary STL kept in the program.

#include <string>

#include "bv/json.h"

// The STL file's bytes.
std::string DemoModelStl();
// What "open_stl_file" is given to open it: the bytes, millimetres, as placed.
json_value DemoModelOpenArgs();
