// json_value::Parse: the decoder table that builds json_value nodes.

#include <memory>
#include <string>

#include "bv/json.h"
#include "bv/str.h"
#include "json_value_decoder.h"

namespace {

json_value* Node(void* v) { return static_cast<json_value*>(v); }

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c <= 0x7F) {
        out.push_back(static_cast<char>(c));
    } else if (c <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A surrogate pair becomes the standard 4-byte form of its code point, so that
// text outside the Basic Multilingual Plane stays valid UTF-8; a lone surrogate
// unit is kept as its own 3-byte form.
std::string Utf16ToUtf8(const char16_t* p, const char16_t* end)
{
    std::string out;
    out.reserve(static_cast<size_t>(end - p));
    while (p < end) {
        const std::uint32_t u = *p++;
        if (u >= 0xD800 && u <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const std::uint32_t low = *p++;
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

void* NewString(void*, const char16_t* start, const char16_t* end)
{
    return new json_value(json_value::String(Utf16ToUtf8(start, end)));
}

void AddKey(void*, void* obj, void* name, void* value)
{
    std::unique_ptr<json_value> n(Node(name));
    std::unique_ptr<json_value> v(Node(value));
    std::string key;
    n->GetString(key);
    Node(obj)->SetMember(key, std::move(*v));
}

void AddItem(void*, void* arr, void* value)
{
    std::unique_ptr<json_value> v(Node(value));
    Node(arr)->Append(std::move(*v));
}

void* NewTrue(void*) { return new json_value(json_value::Bool(true)); }
void* NewFalse(void*) { return new json_value(json_value::Bool(false)); }
void* NewNull(void*) { return new json_value(json_value::Null()); }
void* NewObject(void*) { return new json_value(json_value::Object()); }
void* NewArray(void*) { return new json_value(json_value::Array()); }
void* NewInt(void*, std::int32_t i) { return new json_value(json_value::Int(i)); }
void* NewLong(void*, std::int64_t i) { return new json_value(json_value::Long(i)); }
void* NewDouble(void*, double d) { return new json_value(json_value::Double(d)); }
void Release(void*, void* v) { delete Node(v); }

}  // namespace

void InitJsonValueDecoder(JSONObjectDecoder& t)
{
    t = JSONObjectDecoder{};
    t.newString = NewString;
    t.objectAddKey = AddKey;
    t.arrayAddItem = AddItem;
    t.newTrue = NewTrue;
    t.newFalse = NewFalse;
    t.newNull = NewNull;
    t.newObject = NewObject;
    t.newArray = NewArray;
    t.newInt = NewInt;
    t.newLong = NewLong;
    t.newDouble = NewDouble;
    t.releaseObject = Release;
}

bool json_value::Parse(const std::string& utf8)
{
    JSONObjectDecoder table;
    InitJsonValueDecoder(table);
    std::unique_ptr<json_value> root(Node(JSON_DecodeObject(&table, utf8.data(), utf8.size())));
    if (!root)
        return false;
    Swap(*root);
    return true;  // the previous contents go with `root`
}

bool json_value::Parse(const std::string& utf8, std::wstring& error)
{
    if (Parse(utf8))
        return true;
    error = L"No JSON decoded";
    return false;
}

bool json_value::Parse(const std::wstring& text, std::wstring& error) { return Parse(ToUtf8(text), error); }
