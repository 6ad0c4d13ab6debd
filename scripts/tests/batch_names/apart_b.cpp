// Shares names with apart_a.cpp only where a batch keeps them apart.
#include <string>

namespace bv {

/* namespace { void Grow(int); } in a comment is no declaration. */
std::string Describe(double v) { return std::to_string(v); }

namespace {

int GrowCount(int n)
{
    static int calls = 0;
    auto grow = [](int x) { return x + 1; };
    return grow(n) + ++calls;
}

}  // namespace

}  // namespace bv
