// json_value::Parse: the decoder table that builds json_value nodes.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bv/json.h"
#include "bv/json_array_reader.h"
#include "bv/str.h"
#include "json_value_access.h"
#include "json_value_decoder.h"

namespace {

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

}  // namespace

// Builds the tree the decoder reads, on one stack. Every value read is a slot
// on the stack, and the decoder's handle for it is its position (plus one,
// never null). The children of an open array or object are the slots above
// its own; when it is complete (handed to its parent, or the root) they move
// into one block of exactly their number. A member's key and value share one
// slot: a string read where no value is awaited may be a key, and the value
// that follows it is made in the same slot.
struct JsonValueBuilder {
    struct Slot {
        json_value key;
        json_value value;
        bool awaiting = false;  // key read, value not yet
        bool open = false;      // an array or object whose children are the slots above
        int read = -1;          // the reader's id of the array this stands for
        int reader = -1;        // which reader read it
    };
    std::vector<Slot> stack;
    std::vector<std::size_t> opened;  // the open slots, outermost first
    std::string utf8;
    A::Arena arena;
    std::vector<json_array_reader*> readers;
    // Values the tree may still take; past them the parse fails, before the
    // tree of a text of millions of small values is built.
    std::size_t budget = SIZE_MAX;
    bool overBudget = false;
    std::function<bool(std::size_t)> proceed;
    bool stopped = false;
    std::size_t sincePoll = 0;

    bool Spend()
    {
        if (budget == 0) {
            overBudget = true;
            return false;
        }
        --budget;
        constexpr std::size_t kPollEvery = std::size_t(1) << 16;
        if (++sincePoll == kPollEvery)
            return Proceed();
        return !stopped;
    }

    bool Proceed()
    {
        if (!stopped && proceed && !proceed(sincePoll))
            stopped = true;
        sincePoll = 0;
        return !stopped;
    }

    static void* Handle(std::size_t i) { return reinterpret_cast<void*>(i + 1); }
    static std::size_t Index(void* h) { return reinterpret_cast<std::size_t>(h) - 1; }

    // The slot a new value goes into: the awaiting member's, or a new one.
    std::size_t Place()
    {
        if (!stack.empty() && stack.back().awaiting) {
            stack.back().awaiting = false;
            return stack.size() - 1;
        }
        stack.emplace_back();
        return stack.size() - 1;
    }

    void* String(std::string_view text)
    {
        if (!Spend())
            return nullptr;
        if (!stack.empty() && stack.back().awaiting) {
            stack.back().awaiting = false;
            A::MakeString(stack.back().value, text);
            return Handle(stack.size() - 1);
        }
        stack.emplace_back();
        A::MakeString(stack.back().key, text);
        stack.back().awaiting = true;
        return Handle(stack.size() - 1);
    }

    void* Open(Type t)
    {
        if (!Spend())
            return nullptr;
        const std::size_t i = Place();
        A::SetBlock(stack[i].value, t, nullptr);
        stack[i].open = true;
        opened.push_back(i);
        return Handle(i);
    }

    // Whether the member whose key is in the last slot sits at the reader's path.
    bool AtReaderPath(const json_array_reader& reader) const
    {
        const std::vector<std::string>& path = reader.Path();
        if (path.empty() || path.size() != opened.size() || A::Text(stack.back().key) != path.back())
            return false;
        for (std::size_t j = 1; j < opened.size(); ++j) {
            const bool inObject = A::TypeOf(stack[opened[j - 1]].value) == Type::Object;
            const std::string_view key = inObject ? A::Text(stack[opened[j]].key) : std::string_view();
            if (inObject ? path[j - 1].empty() || key != path[j - 1] : !path[j - 1].empty())
                return false;
        }
        return true;
    }

    // The member value at `begin`, read by the reader at whose path it sits
    // when that reader takes it; an empty Array then stands for it.
    void* ReadArray(const char* begin, const char* end, const char** after)
    {
        if (stack.empty() || !stack.back().awaiting)
            return nullptr;
        for (std::size_t r = 0; r < readers.size(); ++r) {
            if (!AtReaderPath(*readers[r]))
                continue;
            int id = -1;
            const char* stop = readers[r]->Read(begin, end, id);
            // A reader that gave up for a cancel ends the parse (Spend fails from here).
            if (!stop) {
                Proceed();
                return nullptr;
            }
            *after = stop;
            const std::size_t i = Place();
            A::SetBlock(stack[i].value, Type::Array, nullptr);
            stack[i].read = id;
            stack[i].reader = static_cast<int>(r);
            return Handle(i);
        }
        return nullptr;
    }

    // Slot i becomes a complete value: a string taken for a key is the value
    // itself, an open container takes its children.
    void Complete(std::size_t i)
    {
        Slot& slot = stack[i];
        if (slot.awaiting) {
            slot.awaiting = false;
            slot.value.Swap(slot.key);
            return;
        }
        if (!slot.open)
            return;
        slot.open = false;
        opened.pop_back();
        const std::size_t first = i + 1;
        const Type t = A::TypeOf(slot.value);
        if (first >= stack.size())
            return;
        if (t == Type::Object)
            SortKeys(first);
        const auto n = static_cast<std::uint32_t>(stack.size() - first);
        A::Block* b = A::NewWholeBlock(t, n, &arena);
        A::SetBlock(stack[i].value, t, b);
        json_value* kids = A::Children(b, t);
        for (std::uint32_t k = 0; k < n; ++k) {
            Slot& child = stack[first + k];
            json_value* kid = new (&kids[k]) json_value(std::move(child.value));
            if (child.read >= 0)
                readers[static_cast<std::size_t>(child.reader)]->Place(child.read, *kid);
            if (t == Type::Object) {
                A::Member& m = A::Members(b)[k];
                new (&m.key) json_value(std::move(child.key));
                m.node = reinterpret_cast<A::Slot>(kid);
            } else {
                A::Items(b)[k] = reinterpret_cast<A::Slot>(kid);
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
                         [](const Slot& a, const Slot& b) { return A::Text(a.key) < A::Text(b.key); });
        auto out = begin;
        for (auto it = begin; it != stack.end(); ++it) {
            if (it + 1 != stack.end() && A::Text(it->key) == A::Text((it + 1)->key))
                continue;
            if (out != it) {
                out->key = std::move(it->key);
                out->value = std::move(it->value);
                out->read = it->read;
                out->reader = it->reader;
            }
            ++out;
        }
        stack.erase(out, stack.end());
    }

    void AddMember(void* name, void* value)
    {
        const std::size_t k = Index(name), v = Index(value);
        if (v != k) {
            // Not the shared slot (the decoder makes the value right after its key,
            // so this does not happen): move the value down.
            Complete(v);
            stack[k].value = std::move(stack[v].value);
            stack.resize(v);
            return;
        }
        Complete(v);
    }

    // A failed read: the value and everything made after it go.
    void Release(void* handle)
    {
        const std::size_t i = Index(handle);
        if (i < stack.size())
            stack.resize(i);
        while (!opened.empty() && opened.back() >= stack.size())
            opened.pop_back();
    }
};

namespace {

using Builder = JsonValueBuilder;

Builder& Of(void* prv) { return *static_cast<Builder*>(prv); }

void* NewString(void* prv, const char16_t* start, const char16_t* end)
{
    Builder& b = Of(prv);
    Utf16ToUtf8(b.utf8, start, end);
    return b.String(b.utf8);
}

void* NewStringUtf8(void* prv, const char* start, const char* end)
{
    return Of(prv).String(std::string_view(start, static_cast<std::size_t>(end - start)));
}

void AddKey(void* prv, void*, void* name, void* value) { Of(prv).AddMember(name, value); }
void* ReadArrayMember(void* prv, void*, const char* begin, const char* end, const char** after)
{
    return Of(prv).ReadArray(begin, end, after);
}
void AddItem(void* prv, void*, void* value) { Of(prv).Complete(Builder::Index(value)); }

// A scalar, in a slot that holds nothing yet.
template <class Payload>
void* Make(void* prv, Type t, Payload payload)
{
    Builder& b = Of(prv);
    if (!b.Spend())
        return nullptr;
    const std::size_t i = b.Place();
    A::Store(b.stack[i].value, payload);
    A::SetTag(b.stack[i].value, t);
    return Builder::Handle(i);
}

void* NewTrue(void* prv) { return Make<std::int64_t>(prv, Type::Bool, 1); }
void* NewFalse(void* prv) { return Make<std::int64_t>(prv, Type::Bool, 0); }
void* NewNull(void* prv) { return Make<std::int64_t>(prv, Type::Null, 0); }
void* NewObject(void* prv) { return Of(prv).Open(Type::Object); }
void* NewArray(void* prv) { return Of(prv).Open(Type::Array); }
void* NewInt(void* prv, std::int32_t i) { return Make<std::int64_t>(prv, Type::Int, i); }
void* NewLong(void* prv, std::int64_t i) { return Make<std::int64_t>(prv, Type::Long, i); }
void* NewDouble(void* prv, double d) { return Make<double>(prv, Type::Double, d); }
void Release(void* prv, void* v) { Of(prv).Release(v); }

}  // namespace

JsonValueDecoder::JsonValueDecoder() : builder_(std::make_unique<JsonValueBuilder>())
{
    JSONObjectDecoder& t = table;
    t.newString = NewString;
    t.newStringUtf8 = NewStringUtf8;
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

void JsonValueDecoder::SetArrayReaders(const std::vector<json_array_reader*>& readers)
{
    builder_->readers = readers;
    table.readArrayMember = readers.empty() ? nullptr : ReadArrayMember;
}

void JsonValueDecoder::SetValueBudget(std::size_t budget) { builder_->budget = budget; }

bool JsonValueDecoder::OverBudget() const { return builder_->overBudget; }

void JsonValueDecoder::SetProceed(std::function<bool(std::size_t)> proceed) { builder_->proceed = std::move(proceed); }

bool JsonValueDecoder::Stopped() const { return builder_->stopped; }

json_value& JsonValueDecoder::Finish(void* root)
{
    const std::size_t i = JsonValueBuilder::Index(root);
    builder_->Complete(i);
    return builder_->stack[i].value;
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

bool ParseJson(const std::string& utf8, json_value& out, json_array_reader& reader)
{
    json_parse_limits limits;
    limits.readers = {&reader};
    return ParseJson(utf8, out, limits);
}

bool ParseJson(const std::string& utf8, json_value& out, json_parse_limits& limits)
{
    JsonValueDecoder decoder;
    decoder.SetArrayReaders(limits.readers);
    decoder.SetValueBudget(limits.maxValues);
    if (limits.proceed) {
        decoder.SetProceed(limits.proceed);
        for (json_array_reader* reader : limits.readers)
            reader->SetProceed(limits.proceed);
    }
    void* root = JSON_DecodeObject(&decoder.table, utf8.data(), utf8.size());
    limits.overMaxValues = decoder.OverBudget();
    limits.stopped = decoder.Stopped();
    if (!root) {
        const char* at = decoder.table.errorOffset;
        if (at && at >= utf8.data() && at <= utf8.data() + utf8.size())
            limits.stoppedAt = static_cast<std::size_t>(at - utf8.data());
        return false;
    }
    out.Swap(decoder.Finish(root));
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
