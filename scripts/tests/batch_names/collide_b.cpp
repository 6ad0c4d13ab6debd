// Its helper takes other arguments: in one batch the two become overloads.
#include <vector>

namespace {

template <typename T>
std::vector<T> Grow(std::vector<T> v, std::size_t by)
{
    v.resize(v.size() + by);
    return v;
}

}  // namespace

namespace bv {

static const double kTolerance = 1e-6;

std::vector<int> Widened(const std::vector<int>& v) { return Grow(v, 2); }

}  // namespace bv
