// json_value::Parse: the decoder table that builds json_value nodes.

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bv/json.h"
#include "bv/str.h"
#include "json_value_access.h"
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
void Utf16ToUtf8(std::string& out, const char16_t* p, const char16_t* end)
{
    out.clear();
    while (p < end) {
        const std::uint32_t u = *p++;
        if (u >= 0xD800 && u <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const std::uint32_t low = *p++;
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else {
            AppendUtf8(out, u);
        }
    }
}

using A = json_value_access;
using Type = json_value::Type;

// Builds the tree the decoder reads. Scalars pass through a few recycled
// values; the children of an open array or object wait on one stack, and when
// the container is complete (handed to its parent, or the root) they move into
// one block of exactly their number.
}  // namespace

struct JsonValueBuilder {
    struct Pending {
        json_value key;
        json_value value;
    };
    std::vector<Pending> stack;
    std::vector<json_value*> spare;
    std::string utf8;

    ~JsonValueBuilder()
    {
        for (json_value* v : spare)
            delete v;
    }

    json_value* Take()
    {
        if (spare.empty())
            return new json_value();
        json_value* v = spare.back();
        spare.pop_back();
        return v;
    }

    void Give(json_value* v)
    {
        v->Clear();
        spare.push_back(v);
    }

    // An open container keeps where its children start on the stack, and the
    // mark that it is open, in bytes an empty container does not use.
    static constexpr unsigned char kOpen = 1;
    static bool IsOpen(const json_value& v)
    {
        const Type t = A::TypeOf(v);
        return (t == Type::Array || t == Type::Object) && A::Load<unsigned char>(v, 14) == kOpen;
    }

    json_value* Open(Type t)
    {
        json_value* v = Take();
        A::SetBlock(*v, t, nullptr);
        A::Store(*v, static_cast<std::uint64_t>(stack.size()));
        A::Store(*v, kOpen, 14);
        return v;
    }

    void Close(json_value& v)
    {
        if (!IsOpen(v))
            return;
        const std::size_t first = static_cast<std::size_t>(A::Load<std::uint64_t>(v));
        const Type t = A::TypeOf(v);
        A::Store<unsigned char>(v, 0, 14);
        A::SetBlock(v, t, nullptr);
        if (first >= stack.size())
            return;
        if (t == Type::Object)
            SortKeys(first);
        const auto n = static_cast<std::uint32_t>(stack.size() - first);
        A::Block* b = A::NewWholeBlock(t, n);
        A::SetBlock(v, t, b);
        json_value* kids = A::Children(b, t);
        for (std::uint32_t i = 0; i < n; ++i) {
            Pending& p = stack[first + i];
            json_value* kid = new (&kids[i]) json_value(std::move(p.value));
            if (t == Type::Object) {
                A::Member& m = A::Members(b)[i];
                new (&m.key) json_value(std::move(p.key));
                m.node = reinterpret_cast<A::Slot>(kid);
            } else {
                A::Items(b)[i] = reinterpret_cast<A::Slot>(kid);
            }
            ++b->size;
        }
        stack.resize(first);
    }

    // Members in byte order of their keys; of repeated keys the last one stays,
    // as when each member is set in turn.
    void SortKeys(std::size_t first)
    {
        auto begin = stack.begin() + static_cast<std::ptrdiff_t>(first);
        bool ordered = true;
        for (auto it = begin; it + 1 < stack.end() && ordered; ++it)
            ordered = A::Text(it->key) < A::Text((it + 1)->key);
        if (ordered)
            return;
        std::stable_sort(begin, stack.end(),
                         [](const Pending& a, const Pending& b) { return A::Text(a.key) < A::Text(b.key); });
        auto out = begin;
        for (auto it = begin; it != stack.end(); ++it) {
            if (it + 1 != stack.end() && A::Text(it->key) == A::Text((it + 1)->key))
                continue;
            if (out != it)
                *out = std::move(*it);
            ++out;
        }
        stack.erase(out, stack.end());
    }

    // Drops an open container's waiting children (on a failed read).
    void Discard(json_value& v)
    {
        if (!IsOpen(v))
            return;
        const std::size_t first = static_cast<std::size_t>(A::Load<std::uint64_t>(v));
        A::Store<unsigned char>(v, 0, 14);
        A::SetBlock(v, A::TypeOf(v), nullptr);
        if (first < stack.size())
            stack.resize(first);
    }

    void Push(json_value* key, json_value* value)
    {
        Close(*value);
        stack.emplace_back();
        if (key)
            stack.back().key.Swap(*key);
        stack.back().value.Swap(*value);
        Give(value);
        if (key)
            Give(key);
    }
};

namespace {

using Builder = JsonValueBuilder;

Builder& Of(void* prv) { return *static_cast<Builder*>(prv); }

void* NewString(void* prv, const char16_t* start, const char16_t* end)
{
    Builder& b = Of(prv);
    Utf16ToUtf8(b.utf8, start, end);
    json_value* v = b.Take();
    A::MakeString(*v, b.utf8);
    return v;
}

void AddKey(void* prv, void*, void* name, void* value) { Of(prv).Push(Node(name), Node(value)); }
void AddItem(void* prv, void*, void* value) { Of(prv).Push(nullptr, Node(value)); }

template <class Set>
void* Make(void* prv, Set set)
{
    json_value* v = Of(prv).Take();
    set(*v);
    return v;
}

void* NewTrue(void* prv) { return Make(prv, [](json_value& v) { v.SetBool(true); }); }
void* NewFalse(void* prv) { return Make(prv, [](json_value& v) { v.SetBool(false); }); }
void* NewNull(void* prv) { return Make(prv, [](json_value& v) { v.SetNull(); }); }
void* NewObject(void* prv) { return Of(prv).Open(Type::Object); }
void* NewArray(void* prv) { return Of(prv).Open(Type::Array); }
void* NewInt(void* prv, std::int32_t i) { return Make(prv, [i](json_value& v) { v.SetInt(i); }); }
void* NewLong(void* prv, std::int64_t i) { return Make(prv, [i](json_value& v) { v.SetLong(i); }); }
void* NewDouble(void* prv, double d) { return Make(prv, [d](json_value& v) { v.SetDouble(d); }); }

void Release(void* prv, void* v)
{
    Builder& b = Of(prv);
    b.Discard(*Node(v));
    b.Give(Node(v));
}

}  // namespace

JsonValueDecoder::JsonValueDecoder() : builder_(std::make_unique<JsonValueBuilder>())
{
    JSONObjectDecoder& t = table;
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
    t.prv = builder_.get();
}

JsonValueDecoder::~JsonValueDecoder() = default;

json_value& JsonValueDecoder::Finish(void* root)
{
    builder_->Close(*Node(root));
    builder_->spare.push_back(Node(root));  // released with the decoder
    return *Node(root);
}

bool json_value::Parse(const std::string& utf8)
{
    JsonValueDecoder decoder;
    void* root = JSON_DecodeObject(&decoder.table, utf8.data(), utf8.size());
    if (!root)
        return false;
    Swap(decoder.Finish(root));  // the previous contents go with the decoder
    return true;
}

bool json_value::Parse(const std::string& utf8, std::wstring& error)
{
    if (Parse(utf8))
        return true;
    error = L"No JSON decoded";
    return false;
}

bool json_value::Parse(const std::wstring& text, std::wstring& error) { return Parse(ToUtf8(text), error); }
