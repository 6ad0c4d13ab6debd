// Shares names with apart_b.cpp only where a batch keeps them apart.
#include <string>

namespace bv {
namespace {

struct Interval
{
    double lo = 0.0;
    double hi = 0.0;
    // Members of a file's own type are not seen from outside it.
    void Grow(double v) { lo = v < lo ? v : lo; hi = v > hi ? v : hi; }
    static int Count();
};

// "namespace { int Grow; }" in a string is no declaration.
const char* const kNote = "namespace { int Grow; }";

Interval WidenedInterval(double v)
{
    static int calls = 0;  // a function's own, not the file's
    ++calls;
    Interval i;
    i.Grow(v);
    return i;
}

}  // namespace

// Public functions of one name overload each other on purpose.
std::string Describe(int v) { return std::to_string(v); }

}  // namespace bv
