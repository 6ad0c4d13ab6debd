#pragma once
// The JSON tree every persistent object, file and command argument goes through,
// with its compact and pretty text forms and its lenient reader.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Dimension;
class json_value;

// Text written in pieces. A writer appends to `text` and calls Drain between
// values; once `text` holds a piece's worth, Drain hands it to `take`, which
// may keep or move it (it is emptied afterwards). A false from `take` (a
// failed or cancelled consumer) makes this and every later Drain false, and
// the writers stop.
class json_text_sink {
public:
    explicit json_text_sink(std::function<bool(std::string&)> take, std::size_t piece = std::size_t(1) << 18);
    std::string text;
    bool Drain();
    // Hands on the rest, whatever its size.
    bool Finish();

private:
    bool Hand();
    std::function<bool(std::string&)> take_;
    std::size_t piece_;
    bool ok_ = true;
};

// Writers of values left out of a tree to spare building them, by the address
// of the value that stands in for them (children keep their address while they
// are children). Each writes the pretty form the value would have had at the
// level given, and returns what the sink's Drain returned.
using json_deferred_writer = std::function<bool(json_text_sink& sink, int level)>;
struct json_deferred {
    std::unordered_map<const json_value*, json_deferred_writer> writers;
};

// A double as both text forms write it, whatever the locale: six decimals and
// a point when they read back as the same double, else the shortest text that
// does; null for a number that is not finite.
void AppendJsonNumber(std::string& out, double d);
// A float held as one: six decimals when they read back as the same float,
// else the float's own shortest text, which reads back as it too.
void AppendJsonNumber(std::string& out, float f);
// The double a float's text reads as: a tree holding it writes the text
// AppendJsonNumber gives the float, so that a list written straight and the
// same list in a tree are the same text.
double JsonFloat(float f);

class json_value {
public:
    // The tags are stable: they are the kinds' numbers in every tree.
    enum class Type : std::int32_t {
        Null = 0,
        Bool = 1,
        Int = 2,
        Long = 3,
        Double = 4,
        String = 5,
        Array = 6,
        Object = 7,
        Undefined = 8,
    };

    json_value() = default;
    json_value(const json_value& other);
    json_value(json_value&& other) noexcept;
    json_value& operator=(const json_value& other);
    json_value& operator=(json_value&& other) noexcept;
    ~json_value()
    {
        if (tag_ >= static_cast<std::uint8_t>(Type::String) && tag_ <= static_cast<std::uint8_t>(Type::Object))
            Release();
    }

    // Factories, one per kind.
    static json_value Null();
    static json_value Bool(bool b);
    static json_value Int(int i);
    static json_value Long(std::int64_t i);
    static json_value Double(double d);
    static json_value String(const std::wstring& s);
    static json_value String(const std::string& utf8);
    static json_value String(const char* utf8);
    static json_value Array();
    static json_value Object();

    // The value of every missing member; shared and read-only.
    static const json_value& Undefined();

    void Assign(const json_value& other);  // deep copy
    void Clear();                          // back to Undefined, subtree destroyed
    void Swap(json_value& other) noexcept;

    Type GetType() const { return static_cast<Type>(tag_); }
    bool IsDefined() const { return GetType() != Type::Undefined; }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsInt() const { return GetType() == Type::Int; }
    bool IsLong() const { return GetType() == Type::Long; }
    bool IsDouble() const { return GetType() == Type::Double; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsObject() const { return GetType() == Type::Object; }

    // Setters first clear the value, then set kind and payload.
    void SetNull();
    void SetBool(bool b);
    void SetInt(int i);
    void SetLong(std::int64_t i);
    void SetDouble(double d);
    void SetString(const std::wstring& s);
    void SetString(const wchar_t* s);
    void SetString(const std::string& utf8);
    void SetString(const char* utf8);
    void SetArray();
    void SetObject();
    void SetDimension(const Dimension& d);  // "1.0000 in"; the length must be set

    // Getters write `out` and return true on success; on failure `out` is unchanged.
    // Without `convert` only the getter's own kind is accepted.
    bool GetInt(int& out, bool convert = false) const;
    bool GetLong(int& out, bool convert = false) const;
    bool GetLong(std::int64_t& out, bool convert = false) const;
    bool GetDouble(double& out, bool convert = false) const;
    bool GetBool(bool& out, bool convert = false) const;
    bool GetString(std::string& out, bool convert = false) const;
    bool GetString(std::wstring& out, bool convert = false) const;
    bool GetDimension(Dimension& out, bool convert = false) const;

    // Objects. Keys are UTF-8 and ordered by their bytes.
    int MemberCount() const;
    std::string GetKey(int i) const;  // empty when out of range or not an Object
    bool HasMember(const std::string& key) const;
    bool RemoveMember(const std::string& key);
    void SetMember(const std::string& key, json_value&& value);
    json_value& operator[](const char* key);  // creating: makes this an Object, adds the key
    json_value& operator[](const std::string& key);
    const json_value& Get(const char* key) const;  // non-creating: Undefined() when absent
    const json_value& Get(const std::string& key) const;

    // Arrays. Indices are not checked: callers keep them below Size().
    int Size() const;
    void Reserve(int n);
    void Append(const json_value& v);  // deep copy
    void Append(json_value&& v);
    void Append(int i);
    void Append(const std::string& utf8);
    void Append(const char* utf8);
    void Append(double d);
    void Append(bool b);
    void RemoveItem(int i);
    json_value& operator[](int i);
    const json_value& Item(int i) const;

    // Text forms; both append to `out` and return false only for Undefined.
    bool Write(std::string& out) const;
    bool WritePretty(std::string& out, int level = 0) const;
    // The same text handed to a sink in pieces, each value in `deferred` written
    // by its writer; false for Undefined or once the sink refused. The text
    // left in the sink at the end is handed on as well.
    bool WritePretty(json_text_sink& sink, const json_deferred& deferred, int level = 0) const;

    // Reading. On failure the value is left as it was.
    bool Parse(const std::string& utf8);
    bool Parse(const std::string& utf8, std::wstring& error);
    bool Parse(const std::wstring& text, std::wstring& error);

private:
    friend struct json_value_access;  // the reader, the writer and the storage (json_value_access.h)

    void Release();  // frees a String's text or a container's children

    // 16 bytes: a number, a short string inline or a long one on the heap, or the
    // block of an Array's or Object's children, each child at a fixed address for
    // as long as it is a child.
    alignas(8) unsigned char data_[15] = {};
    std::uint8_t tag_ = static_cast<std::uint8_t>(Type::Undefined);
};
