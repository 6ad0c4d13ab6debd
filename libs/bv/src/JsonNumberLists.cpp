#include "bv/JsonNumberLists.h"

#include "JsonArchiveRead.h"
#include "bv/json_decoder.h"

#include <algorithm>

namespace {

const char* SkipWhite(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    return p;
}

} // namespace

const char* json_number_lists::Read(const char* begin, const char* end, int& id)
{
    const char* p = SkipWhite(begin, end);
    if (p >= end || *p != '[')
        return nullptr;
    p = SkipWhite(p + 1, end);
    std::vector<float> numbers;
    numbers.reserve(std::min(ExpectedSize(read_.size()), maxCount_));
    if (p < end && *p == ']') {
        ++p;
    } else {
        for (;;) {
            // The limit is tested before a number is read, so with maxCount_ 3 an Array of three
            // passes and a fourth entry refuses the whole list. The test of the first character
            // also refuses a trailing comma, as in [1,], where p stands on the bracket.
            if (p >= end || !(*p == '-' || (*p >= '0' && *p <= '9')) || numbers.size() >= maxCount_)
                return nullptr;
            const double v = JSON_ReadNumber(p, end);
            if (!bv::json_archive_detail::FitsFloat(v))
                return nullptr;
            numbers.push_back(static_cast<float>(v));
            constexpr std::size_t kPollEvery = std::size_t(1) << 18;
            if (numbers.size() % kPollEvery == 0 && !Proceed(kPollEvery))
                return nullptr;
            p = SkipWhite(p, end);
            if (p < end && *p == ',') {
                p = SkipWhite(p + 1, end);
                continue;
            }
            if (p < end && *p == ']') {
                ++p;
                break;
            }
            return nullptr;
        }
    }
    id = static_cast<int>(read_.size());
    read_.push_back(std::move(numbers));
    return p;
}

void json_number_lists::Place(int id, const json_value& standIn)
{
    if (id >= 0 && static_cast<std::size_t>(id) < read_.size())
        placed_[&standIn] = id;
}

bool json_number_lists::Take(const json_value& standIn, std::vector<float>& numbers)
{
    const auto found = placed_.find(&standIn);
    if (found == placed_.end())
        return false;
    numbers = std::move(read_[static_cast<std::size_t>(found->second)]);
    placed_.erase(found);
    return true;
}
