// Bindings of scalar fields, and the companions for flags, format checks, arrays and bytes.

#include "bv/JsonArchive.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "JsonArchiveRead.h"
#include "bv/base64.h"
#include "bv/dimension.h"
#include "bv/json.h"

namespace {

// Mode 1 reads; with any other mode the bindings below write.
constexpr int kArchiveRead = 1;

}  // namespace

// Has to pass before a double is cast to float, as the cast is undefined for values out of range.
// 1e39 fails here, and so do infinities and NaN.
bool bv::json_archive_detail::FitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

// Unlike the bindings that return false, a value that is not a usable number throws. The caller's
// field is assigned from the result, so it keeps its old value then.
float bv::json_archive_detail::ReadFloat(const json_value& value, float current)
{
    double d = current;
    if (!value.GetDouble(d, true) || !FitsFloat(d))
        throw json_archive_error(L"Cannot Read Double");
    return static_cast<float>(d);
}

bool JsonArchive(json_value& value, int mode, double& field)
{
    if (mode != kArchiveRead) {
        value.SetDouble(field);
        return true;
    }
    return value.GetDouble(field, true);
}

bool JsonArchive(json_value& value, int mode, float& field)
{
    if (mode != kArchiveRead) {
        value.SetDouble(JsonFloat(field));
        return true;
    }
    field = bv::json_archive_detail::ReadFloat(value, field);
    return true;
}

bool JsonArchive(json_value& value, int mode, int& field)
{
    if (mode != kArchiveRead) {
        value.SetInt(field);
        return true;
    }
    return value.GetInt(field, true);
}

bool JsonArchive(json_value& value, int mode, unsigned int& field)
{
    if (mode != kArchiveRead) {
        // Written as a signed int, so 3000000000 is stored as -1294967296.
        value.SetInt(static_cast<int>(field));
        return true;
    }
    std::int64_t i = 0;
    if (!value.GetLong(i, true))
        return false;
    // Read as 64 bits and cut to the low 32, which accepts both forms: -1294967296 and 3000000000
    // each come back as 3000000000.
    field = static_cast<unsigned int>(static_cast<std::uint64_t>(i));
    return true;
}

bool JsonArchive(json_value& value, int mode, bool& field)
{
    if (mode != kArchiveRead) {
        value.SetBool(field);
        return true;
    }
    return value.GetBool(field, true);
}

bool JsonArchive(json_value& value, int mode, unsigned char& field)
{
    if (mode != kArchiveRead) {
        value.SetInt(field);
        return true;
    }
    int i = field;
    if (!value.GetInt(i, true))
        return false;
    // Keeps the low byte instead of refusing larger numbers: 300 is read as 44 and -1 as 255.
    field = static_cast<unsigned char>(i & 0xFF);
    return true;
}

bool JsonArchive(json_value& value, int mode, std::string& field)
{
    if (mode != kArchiveRead) {
        value.SetString(field);
        return true;
    }
    return value.GetString(field);
}

bool JsonArchive(json_value& value, int mode, std::wstring& field)
{
    if (mode != kArchiveRead) {
        value.SetString(field);
        return true;
    }
    return value.GetString(field);
}

bool JsonArchive(json_value& value, int mode, Dimension& field)
{
    if (mode != kArchiveRead) {
        value.SetDimension(field);
        return true;
    }
    return value.GetDimension(field);
}

// Only 1 counts as on. The flag is set to 0 or 1 in both directions, so a flag of 2 is written as
// false and is 0 afterwards in the caller too.
bool JsonArchiveFlag(json_value& value, int mode, int& flag)
{
    bool on = flag == 1;
    bool ok = true;
    if (mode != kArchiveRead)
        value.SetBool(on);
    else
        ok = value.GetBool(on, true);
    flag = on ? 1 : 0;
    return ok;
}

// Writes the expected value, or compares it with the stored one when reading. A value of the wrong
// kind and a different value both give false, and the caller cannot tell them apart.
bool JsonArchiveCheck(json_value& value, int mode, int expected)
{
    if (mode != kArchiveRead) {
        value.SetInt(expected);
        return true;
    }
    int stored = 0;
    return value.GetInt(stored, true) && stored == expected;
}

bool JsonArchiveCheck(json_value& value, int mode, const std::string& expected)
{
    if (mode != kArchiveRead) {
        value.SetString(expected);
        return true;
    }
    std::string stored;
    return value.GetString(stored) && stored == expected;
}

// Writing turns the value into an array, to be done before elements are added; reading just checks
// the type.
bool JsonArchiveArray(json_value& value, int mode)
{
    if (mode != kArchiveRead) {
        value.SetArray();
        return true;
    }
    return value.IsArray();
}

bool JsonArchiveBase64(json_value& value, int mode, std::string& bytes)
{
    if (mode != kArchiveRead) {
        value.SetString(bv::Base64Encode(bytes));
        return true;
    }
    std::string text;
    if (!value.GetString(text))
        return false;
    // Text that is a string but not accepted by the decoder gives false, as a value of another
    // type does.
    return bv::Base64DecodeAll(text, bytes);
}

bool JsonArchiveBase64(json_value& value, int mode, std::vector<unsigned char>& bytes)
{
    std::string buffer;
    if (mode != kArchiveRead)
        buffer.assign(bytes.begin(), bytes.end());
    const bool ok = JsonArchiveBase64(value, mode, buffer);
    // A string value replaces bytes even when decoding failed, with whatever is in buffer by then;
    // for a value of another type, bytes keeps its contents. The result must be checked before
    // bytes is used.
    if (mode == kArchiveRead && value.IsString())
        bytes.assign(buffer.begin(), buffer.end());
    return ok;
}
