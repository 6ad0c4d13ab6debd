#include "bv/json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>

#include "bv/dimension.h"
#include "bv/str.h"

namespace {

bool IsCBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading integer of the text, as the C runtime's atol reads it, but clamped
// to the int range instead of overflowing.
int LeadingInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsCBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The leading number of the text in the "C" locale's notation; 0 when there is none.
double LeadingDouble(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsCBlank(s[i]))
        ++i;
    if (i < s.size() && s[i] == '+' && i + 1 < s.size() && s[i + 1] != '-')
        ++i;
    double v = 0.0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    return v;  // out of range gives the value from_chars left (unchanged: 0)
}

bool FitsInt(std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

}  // namespace

json_value::json_value(const json_value& other) { Assign(other); }

json_value::json_value(json_value&& other) noexcept { Swap(other); }

json_value& json_value::operator=(const json_value& other)
{
    if (this != &other) {
        json_value copy(other);
        Swap(copy);
    }
    return *this;
}

json_value& json_value::operator=(json_value&& other) noexcept
{
    if (this != &other) {
        json_value taken;
        taken.Swap(other);
        Swap(taken);
    }
    return *this;
}

json_value::~json_value() = default;

json_value json_value::Null()
{
    json_value v;
    v.SetNull();
    return v;
}
json_value json_value::Bool(bool b)
{
    json_value v;
    v.SetBool(b);
    return v;
}
json_value json_value::Int(int i)
{
    json_value v;
    v.SetInt(i);
    return v;
}
json_value json_value::Long(std::int64_t i)
{
    json_value v;
    v.SetLong(i);
    return v;
}
json_value json_value::Double(double d)
{
    json_value v;
    v.SetDouble(d);
    return v;
}
json_value json_value::String(const std::wstring& s)
{
    json_value v;
    v.SetString(s);
    return v;
}
json_value json_value::String(const std::string& utf8)
{
    json_value v;
    v.SetString(utf8);
    return v;
}
json_value json_value::String(const char* utf8)
{
    json_value v;
    v.SetString(utf8);
    return v;
}
json_value json_value::Array()
{
    json_value v;
    v.SetArray();
    return v;
}
json_value json_value::Object()
{
    json_value v;
    v.SetObject();
    return v;
}

const json_value& json_value::Undefined()
{
    static const json_value undefined;
    return undefined;
}

void json_value::Assign(const json_value& other)
{
    if (this == &other)
        return;
    Clear();
    type_ = other.type_;
    integer_ = other.integer_;
    number_ = other.number_;
    text_ = other.text_;
    items_.reserve(other.items_.size());
    for (const auto& item : other.items_)
        items_.push_back(std::make_unique<json_value>(*item));
    for (const auto& [key, member] : other.members_)
        members_.emplace(key, std::make_unique<json_value>(*member));
}

void json_value::Clear()
{
    // Taken out first so that a value cleared from inside its own subtree stays valid.
    auto members = std::move(members_);
    auto items = std::move(items_);
    members_.clear();
    items_.clear();
    type_ = Type::Undefined;
}

void json_value::Swap(json_value& other) noexcept
{
    std::swap(type_, other.type_);
    std::swap(integer_, other.integer_);
    std::swap(number_, other.number_);
    text_.swap(other.text_);
    members_.swap(other.members_);
    items_.swap(other.items_);
}

void json_value::SetNull()
{
    Clear();
    type_ = Type::Null;
}

void json_value::SetBool(bool b)
{
    Clear();
    type_ = Type::Bool;
    integer_ = b ? 1 : 0;
}

void json_value::SetInt(int i)
{
    Clear();
    type_ = Type::Int;
    integer_ = i;
}

void json_value::SetLong(std::int64_t i)
{
    Clear();
    type_ = Type::Long;
    integer_ = i;
}

void json_value::SetDouble(double d)
{
    Clear();
    type_ = Type::Double;
    number_ = d;
}

void json_value::SetString(const std::wstring& s) { SetString(ToUtf8(s)); }
void json_value::SetString(const wchar_t* s) { SetString(ToUtf8(s ? s : L"")); }

void json_value::SetString(const std::string& utf8)
{
    std::string copy = utf8;  // the text may live inside this value's subtree
    Clear();
    type_ = Type::String;
    text_ = std::move(copy);
}

void json_value::SetString(const char* utf8) { SetString(std::string(utf8 ? utf8 : "")); }

void json_value::SetArray()
{
    Clear();
    type_ = Type::Array;
}

void json_value::SetObject()
{
    Clear();
    type_ = Type::Object;
}

void json_value::SetDimension(const Dimension& d) { SetString(d.ToString(-1, true)); }

bool json_value::GetInt(int& out, bool convert) const
{
    switch (type_) {
    case Type::Int:
        out = static_cast<int>(integer_);
        return true;
    case Type::Bool:
    case Type::Long:
        if (!convert || !FitsInt(integer_))
            return false;
        out = static_cast<int>(integer_);
        return true;
    case Type::Double:
        if (!convert || !(number_ >= -2147483648.0 && number_ <= 2147483647.0))
            return false;
        out = static_cast<int>(std::floor(number_));
        return true;
    case Type::String:
        if (!convert)
            return false;
        out = LeadingInt(text_);
        return true;
    default:
        return false;
    }
}

bool json_value::GetLong(int& out, bool convert) const
{
    if (type_ == Type::Long) {
        if (!FitsInt(integer_))
            return false;
        out = static_cast<int>(integer_);
        return true;
    }
    if (type_ == Type::Int)
        return convert ? GetInt(out, false) : false;
    return convert ? GetInt(out, true) : false;
}

bool json_value::GetLong(std::int64_t& out, bool convert) const
{
    if (type_ == Type::Long || (convert && (type_ == Type::Int || type_ == Type::Bool))) {
        out = integer_;
        return true;
    }
    int i = 0;
    if (convert && GetInt(i, true)) {
        out = i;
        return true;
    }
    return false;
}

bool json_value::GetDouble(double& out, bool convert) const
{
    switch (type_) {
    case Type::Double:
        out = number_;
        return true;
    case Type::Bool:
    case Type::Int:
    case Type::Long:
        if (!convert)
            return false;
        out = static_cast<double>(integer_);
        return true;
    case Type::String:
        if (!convert)
            return false;
        out = LeadingDouble(text_);
        return true;
    default:
        return false;
    }
}

bool json_value::GetBool(bool& out, bool convert) const
{
    switch (type_) {
    case Type::Bool:
        out = integer_ != 0;
        return true;
    case Type::Int:
    case Type::Long:
        if (!convert)
            return false;
        out = integer_ != 0;
        return true;
    case Type::Double:
        if (!convert)
            return false;
        out = number_ != 0.0;  // NaN counts as true
        return true;
    default:
        return false;
    }
}

bool json_value::GetString(std::string& out, bool) const
{
    if (type_ != Type::String)
        return false;
    out = text_;
    return true;
}

bool json_value::GetString(std::wstring& out, bool) const
{
    if (type_ != Type::String)
        return false;
    Utf8ToWide(out, text_);
    return true;
}

bool json_value::GetDimension(Dimension& out, bool) const
{
    return type_ == Type::String && out.FromString(text_, false);
}

int json_value::MemberCount() const { return type_ == Type::Object ? static_cast<int>(members_.size()) : 0; }

std::string json_value::GetKey(int i) const
{
    if (type_ != Type::Object || i < 0 || i >= static_cast<int>(members_.size()))
        return {};
    auto it = members_.begin();
    std::advance(it, i);
    return it->first;
}

bool json_value::HasMember(const std::string& key) const { return members_.count(key) != 0; }

bool json_value::RemoveMember(const std::string& key)
{
    auto it = members_.find(key);
    if (it == members_.end())
        return false;
    auto taken = std::move(it->second);
    members_.erase(it);
    return true;
}

void json_value::SetMember(const std::string& key, json_value&& value)
{
    auto node = std::make_unique<json_value>(std::move(value));
    auto& slot = members_[key];
    slot.swap(node);  // the old value is destroyed with `node`
}

json_value& json_value::operator[](const char* key) { return (*this)[std::string(key)]; }

json_value& json_value::operator[](const std::string& key)
{
    if (type_ != Type::Object) {
        std::string k = key;  // the key may live inside this value's subtree
        SetObject();
        auto& slot = members_[k];
        slot = std::make_unique<json_value>();
        return *slot;
    }
    auto& slot = members_[key];
    if (!slot)
        slot = std::make_unique<json_value>();
    return *slot;
}

const json_value& json_value::Get(const char* key) const { return Get(std::string(key)); }

const json_value& json_value::Get(const std::string& key) const
{
    auto it = members_.find(key);
    return it == members_.end() ? Undefined() : *it->second;
}

int json_value::Size() const { return type_ == Type::Array ? static_cast<int>(items_.size()) : 0; }

void json_value::Reserve(int n)
{
    if (n > 0)
        items_.reserve(static_cast<size_t>(n));
}

void json_value::Append(const json_value& v) { Append(json_value(v)); }

void json_value::Append(json_value&& v)
{
    auto node = std::make_unique<json_value>(std::move(v));
    if (type_ != Type::Array)
        SetArray();
    items_.push_back(std::move(node));
}

void json_value::Append(int i) { Append(Int(i)); }
void json_value::Append(const std::string& utf8) { Append(String(utf8)); }
void json_value::Append(const char* utf8) { Append(String(utf8)); }
void json_value::Append(double d) { Append(Double(d)); }
void json_value::Append(bool b) { Append(Bool(b)); }

void json_value::RemoveItem(int i)
{
    auto taken = std::move(items_[static_cast<size_t>(i)]);
    items_.erase(items_.begin() + i);
}

json_value& json_value::operator[](int i) { return *items_[static_cast<size_t>(i)]; }
const json_value& json_value::Item(int i) const { return *items_[static_cast<size_t>(i)]; }
